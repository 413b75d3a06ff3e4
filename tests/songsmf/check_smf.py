#!/usr/bin/env python3
"""Reads Standard MIDI Files with mido, a reader independent of ours, and prints what it
understood: one line per file, then one line per event with its track, its absolute tick and
its bytes as mido encodes them again. Exits non-zero when mido rejects a file."""
import sys

import mido


def main():
    for path in sys.argv[1:]:
        midi = mido.MidiFile(path)
        print(f"type={midi.type} division={midi.ticks_per_beat} tracks={len(midi.tracks)}")
        for index, track in enumerate(midi.tracks):
            tick = 0
            for message in track:
                tick += message.time
                print(f"{index} {tick} {bytes(message.bytes()).hex()}")


if __name__ == "__main__":
    main()
