<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AllSongsExport</name>
    <message>
        <source>Songs saved in &quot;%1&quot;: %2 of %3.</source>
        <translation>Songs in „%1“ gespeichert: %2 von %3.</translation>
    </message>
    <message>
        <source>Stopped: %1</source>
        <translation>Gestoppt: %1</translation>
    </message>
    <message>
        <source>Cancelled before the rest.</source>
        <translation>Vor den restlichen Songs abgebrochen.</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: %2</source>
        <translation>„%1“: %2</translation>
    </message>
    <message>
        <source>%1 more songs failed.</source>
        <translation>Weitere fehlgeschlagene Songs: %1.</translation>
    </message>
</context>
<context>
    <name>BackupCommands</name>
    <message>
        <source>%1: %2</source>
        <extracomment>Backup progress: %1 the step (&quot;song 12 of 40&quot;), %2 the song&apos;s name
----------
%1 the backup&apos;s folder in quotes, %2 what is wrong with one of its files</extracomment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Stopped. What was backed up is kept in %1; to finish it: quorvane-cli backup --resume %1</source>
        <extracomment>%1 the backup&apos;s folder in quotes</extracomment>
        <translation>Gestoppt. Was schon gesichert ist, liegt in %1; zum Abschließen: quorvane-cli backup --resume %1</translation>
    </message>
    <message>
        <source>The backup is incomplete; what it has is in %1, and quorvane-cli backup --resume fetches the rest.</source>
        <extracomment>%1 the backup&apos;s folder in quotes</extracomment>
        <translation>Die Sicherung ist unvollständig; was sie enthält, liegt in %1, und quorvane-cli backup --resume holt den Rest.</translation>
    </message>
    <message>
        <source>Every file matches the manifest.</source>
        <translation>Alle Dateien stimmen mit dem Manifest überein.</translation>
    </message>
    <message>
        <source>No instrument online; its performance was not compared.</source>
        <translation>Kein Instrument online; seine Performance wurde nicht verglichen.</translation>
    </message>
    <message>
        <source>The instrument&apos;s performance is not the one in the backup; blocks that differ: %1.</source>
        <extracomment>%1 the blocks&apos; addresses: &quot;31 05 00, 31 06 00&quot;</extracomment>
        <translation>Die Performance des Instruments ist nicht die der Sicherung; abweichende Blöcke: %1.</translation>
    </message>
    <message>
        <source>The instrument holds the backup&apos;s performance.</source>
        <translation>Das Instrument enthält die Performance der Sicherung.</translation>
    </message>
    <message>
        <source>The backup %1 holds no performance.</source>
        <translation>Die Sicherung %1 enthält keine Performance.</translation>
    </message>
    <message>
        <source>Restored and verified. Songs stay as they are on the instrument: the instrument takes no songs back.</source>
        <translation>Wiederhergestellt und geprüft. Die Songs auf dem Instrument bleiben unverändert: Das Instrument nimmt keine Songs zurück.</translation>
    </message>
</context>
<context>
    <name>BackupFlow</name>
    <message>
        <source>Back Up Into</source>
        <translation>Sichern in</translation>
    </message>
    <message>
        <source>Restore From</source>
        <translation>Wiederherstellen aus</translation>
    </message>
    <message>
        <source>Backups and library files (manifest.json *.%1 *.%2)</source>
        <translation>Sicherungen und Bibliotheksdateien (manifest.json *.%1 *.%2)</translation>
    </message>
    <message>
        <source>Restoring... %1</source>
        <translation>Wiederherstellen... %1</translation>
    </message>
    <message>
        <source>Backing up... %1</source>
        <translation>Sichern... %1</translation>
    </message>
    <message>
        <source>The backup could not start.</source>
        <translation>Die Sicherung konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Nothing was restored.</source>
        <translation>Es wurde nichts wiederhergestellt.</translation>
    </message>
    <message>
        <source>Restored and verified. Songs stay as they are on the instrument.</source>
        <translation>Wiederhergestellt und geprüft. Die Songs auf dem Instrument bleiben unverändert.</translation>
    </message>
    <message>
        <source>The backup is complete:
%1</source>
        <translation>Die Sicherung ist vollständig:
%1</translation>
    </message>
    <message numerus="yes">
        <source>The backup is incomplete: %n item(s) missing. What came is in
%1</source>
        <translation>
            <numerusform>Die Sicherung ist unvollständig: %n Element fehlt. Was ankam, liegt in
%1</numerusform>
            <numerusform>Die Sicherung ist unvollständig: %n Elemente fehlen. Was ankam, liegt in
%1</numerusform>
        </translation>
    </message>
    <message>
        <source>The backup was stopped; what came is in
%1</source>
        <translation>Die Sicherung wurde gestoppt; was ankam, liegt in
%1</translation>
    </message>
    <message>
        <source>The backup failed.</source>
        <translation>Die Sicherung ist fehlgeschlagen.</translation>
    </message>
</context>
<context>
    <name>BackupFolder</name>
    <message>
        <source>A backup folder &quot;%1&quot; is there already.</source>
        <translation>Ein Sicherungsordner „%1“ ist bereits vorhanden.</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; cannot be made: %2.</source>
        <translation>Der Ordner „%1“ kann nicht angelegt werden: %2.</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; holds no readable manifest.json.</source>
        <translation>Der Ordner „%1“ enthält keine lesbare manifest.json.</translation>
    </message>
    <message>
        <source>The manifest of &quot;%1&quot; is damaged.</source>
        <translation>Das Manifest von „%1“ ist beschädigt.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a backup that stopped (its name ends in %2).</source>
        <translation>„%1“ ist keine gestoppte Sicherung (deren Name endet auf %2).</translation>
    </message>
    <message>
        <source>A file of it no longer matched the manifest.</source>
        <translation>Eine seiner Dateien passte nicht mehr zum Manifest.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no name inside the backup.</source>
        <translation>„%1“ ist kein Name innerhalb der Sicherung.</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; cannot be made.</source>
        <translation>Der Ordner „%1“ kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>A file of that name is there already</source>
        <translation>Eine Datei mit diesem Namen ist bereits vorhanden</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be written: %2.</source>
        <translation>„%1“ kann nicht geschrieben werden: %2.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be read back.</source>
        <translation>„%1“ kann nicht zurückgelesen werden.</translation>
    </message>
    <message>
        <source>The manifest cannot be written: %1.</source>
        <translation>Das Manifest kann nicht geschrieben werden: %1.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be written to the disk.</source>
        <translation>„%1“ konnte nicht auf den Datenträger geschrieben werden.</translation>
    </message>
    <message>
        <source>The backup cannot take its name &quot;%1&quot;: %2.</source>
        <translation>Die Sicherung kann ihren Namen „%1“ nicht erhalten: %2.</translation>
    </message>
    <message>
        <source>%1: missing.</source>
        <translation>%1: fehlt.</translation>
    </message>
    <message>
        <source>%1: changed since the backup.</source>
        <translation>%1: seit der Sicherung geändert.</translation>
    </message>
    <message>
        <source>%1: not in the manifest.</source>
        <translation>%1: nicht im Manifest.</translation>
    </message>
    <message>
        <source>The backup is not complete.</source>
        <translation>Die Sicherung ist nicht vollständig.</translation>
    </message>
    <message>
        <source>The backup has changed since it was made; nothing was sent. %1</source>
        <extracomment>%1 the first file that changed: &quot;songs/07 Twice.mid: changed since the backup.&quot;</extracomment>
        <translation>Die Sicherung wurde seit ihrer Erstellung geändert; es wurde nichts gesendet. %1</translation>
    </message>
</context>
<context>
    <name>BusyOverlay</name>
    <message>
        <source>Busy</source>
        <translation>Bitte warten</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Stopping...</source>
        <translation>Stoppen...</translation>
    </message>
</context>
<context>
    <name>CliArguments</name>
    <message>
        <source>List the device entries: INDEX&lt;TAB&gt;NAME.</source>
        <translation>Geräteeinträge auflisten: INDEX&lt;TAB&gt;NAME.</translation>
    </message>
    <message>
        <source>Connect and show the link state, firmware and message.</source>
        <translation>Verbinden; Verbindungsstatus, Firmware und Meldung zeigen.</translation>
    </message>
    <message>
        <source>Receive the instrument&apos;s performance into a new library
file. --overwrite replaces an existing file; --verify
receives it twice and saves it only when both agree.</source>
        <extracomment>--help, a command&apos;s lines: the program indents them; keep each within 60 columns</extracomment>
        <translation>Die Performance des Instruments als neue Bibliotheksdatei
empfangen. --overwrite ersetzt eine vorhandene Datei;
--verify empfängt zweimal, speichert nur bei Gleichheit.</translation>
    </message>
    <message>
        <source>Send the performance of a library file to the instrument;
--verify reads it back and compares it with what was sent.</source>
        <extracomment>--help, a command&apos;s lines: the program indents them; keep each within 60 columns</extracomment>
        <translation>Performance einer Bibliotheksdatei ans Instrument senden;
--verify liest sie zurück und vergleicht mit dem Gesendeten.</translation>
    </message>
    <message>
        <source>List the instrument&apos;s songs: NUMBER&lt;TAB&gt;DATE&lt;TAB&gt;NAME.
ORDER: name (default), name-desc, date (newest first),
date-asc, number, number-desc.</source>
        <extracomment>--help, a command&apos;s lines within 60 columns; the sort orders (name, ...) are typed as they stand</extracomment>
        <translation>Songs des Instruments auflisten: NUMBER&lt;TAB&gt;DATE&lt;TAB&gt;NAME.
ORDER: name (Standard), name-desc, date (neueste zuerst),
date-asc, number, number-desc.</translation>
    </message>
    <message>
        <source>Export a song as a Standard MIDI File into DIR
(default: the current folder); prints the path.</source>
        <extracomment>--help, a command&apos;s lines: the program indents them; keep each within 60 columns</extracomment>
        <translation>Einen Song als Standard-MIDI-Datei in DIR exportieren
(Standard: der aktuelle Ordner); gibt den Pfad aus.</translation>
    </message>
    <message>
        <source>Export every song; prints one path per line.</source>
        <translation>Alle Songs exportieren; gibt einen Pfad pro Zeile aus.</translation>
    </message>
    <message>
        <source>Show what a library file holds.</source>
        <translation>Inhalt einer Bibliotheksdatei anzeigen.</translation>
    </message>
    <message>
        <source>Convert a captured song dump into a Standard MIDI File;
IN.syx may be - for standard input.</source>
        <extracomment>--help, a command&apos;s lines: the program indents them; keep each within 60 columns</extracomment>
        <translation>Einen aufgezeichneten Song-Dump in eine Standard-MIDI-Datei
umwandeln; IN.syx kann - für die Standardeingabe sein.</translation>
    </message>
    <message>
        <source>Back up the performance and every song into a new folder
&quot;DEVICE Backup DATE TIME&quot; in DIR (default: the current
folder), named so only once whole; prints its path.</source>
        <extracomment>--help, a command&apos;s lines within 60 columns; the folder&apos;s name is English: &quot;DEVICE Backup DATE TIME&quot;</extracomment>
        <translation>Performance und alle Songs in einen neuen Ordner
&quot;DEVICE Backup DATE TIME&quot; in DIR sichern (Standard: der
aktuelle Ordner), erst komplett so benannt; gibt Pfad aus.</translation>
    </message>
    <message>
        <source>Fetch what a stopped or incomplete backup lacks.</source>
        <translation>Eine gestoppte oder unvollständige Sicherung ergänzen.</translation>
    </message>
    <message>
        <source>Check every file of a backup against its manifest and,
with an instrument online, its performance against it.</source>
        <extracomment>--help, a command&apos;s lines: the program indents them; keep each within 60 columns</extracomment>
        <translation>Jede Datei einer Sicherung mit ihrem Manifest abgleichen;
ist ein Instrument online, auch dessen Performance.</translation>
    </message>
    <message>
        <source>Send a backup&apos;s performance, read it back and compare.
Songs cannot be written back to the instrument.</source>
        <extracomment>--help, a command&apos;s lines: the program indents them; keep each within 60 columns</extracomment>
        <translation>Performance einer Sicherung senden, rücklesen, vergleichen.
Songs lassen sich nicht zurück ins Instrument schreiben.</translation>
    </message>
    <message>
        <source>no argument</source>
        <extracomment>Stands for what a command expects: &quot;&quot;-x&quot; is not an option; no argument expected&quot;</extracomment>
        <translation>kein Argument</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not an option; %2 expected (put -- before it if it is meant as one). %3</source>
        <extracomment>%1 the argument as typed, %2 what the command takes there (FILE.QLB, or &quot;no argument&quot;), %3 &quot;Usage: quorvane-cli&quot; and the command&apos;s synopsis</extracomment>
        <translation>&quot;%1&quot; ist keine Option; %2 erwartet (-- voranstellen, wenn es so gemeint ist). %3</translation>
    </message>
    <message>
        <source>Command-line companion for the VESPERA synthesizer.</source>
        <translation>Befehlszeilenprogramm zum VESPERA-Synthesizer.</translation>
    </message>
    <message>
        <source>Commands:</source>
        <translation>Befehle:</translation>
    </message>
    <message>
        <source>Existing files are never overwritten, except by receive --overwrite and OUT.mid, which
are replaced only once the new file is complete. A received performance is kept with
device number 0 in its bulk dumps, as the program addresses the instrument, so that send
takes back whatever receive saved. Put -- before an argument that starts with -.</source>
        <extracomment>--help, a paragraph of its own lines</extracomment>
        <translation>Vorhandene Dateien werden nie überschrieben, außer von receive --overwrite und OUT.mid,
und erst, wenn die neue Datei vollständig ist. Eine empfangene Performance erhält in den
Bulk-Dumps die Gerätenummer 0, mit der das Programm das Instrument anspricht, damit send
alles annimmt, was receive gespeichert hat. -- vor Argumente setzen, die mit - beginnen.</translation>
    </message>
    <message>
        <source>Every command accepts --virtual-instrument[=FOLDER], which adds the virtual instrument
(built-in, or with the content of FOLDER) to the device list.</source>
        <extracomment>--help, a paragraph of its own lines</extracomment>
        <translation>Alle Befehle kennen --virtual-instrument[=FOLDER]; damit kommt das virtuelle Instrument
(eingebaut oder mit dem Inhalt von FOLDER) in die Geräteliste.</translation>
    </message>
    <message>
        <source>Exit status: 0 success, 1 failure (one line on standard error), 2 usage error,
3 backup incomplete (the missing items and why on standard error), 130 interrupted.</source>
        <extracomment>--help, a paragraph of its own lines</extracomment>
        <translation>Exit-Status: 0 Erfolg, 1 Fehler (eine Zeile auf der Fehlerausgabe), 2 Aufruffehler,
3 Sicherung unvollständig (was fehlt und warum, auf der Fehlerausgabe), 130 unterbrochen.</translation>
    </message>
    <message>
        <source>The device to use (default: the one chosen last in Quorvane).</source>
        <translation>Das zu verwendende Gerät (Standard: das zuletzt in Quorvane gewählte).</translation>
    </message>
    <message>
        <source>Order of the song list.</source>
        <translation>Reihenfolge der Songliste.</translation>
    </message>
    <message>
        <source>Song number in the dump (default: the first song&apos;s).</source>
        <translation>Songnummer im Dump (Standard: die des ersten Songs).</translation>
    </message>
    <message>
        <source>Keep the connection open.</source>
        <translation>Die Verbindung offen halten.</translation>
    </message>
    <message>
        <source>One of the commands above.</source>
        <translation>Einer der obigen Befehle.</translation>
    </message>
    <message>
        <source>export-song: every song.</source>
        <translation>export-song: alle Songs.</translation>
    </message>
    <message>
        <source>receive: replace an existing file.</source>
        <translation>receive: eine vorhandene Datei ersetzen.</translation>
    </message>
    <message>
        <source>receive: receive twice and save only when both agree.</source>
        <translation>receive: zweimal empfangen, nur bei Gleichheit speichern.</translation>
    </message>
    <message>
        <source>backup: finish a backup that stopped.</source>
        <translation>backup: eine gestoppte Sicherung abschließen.</translation>
    </message>
    <message>
        <source>No command given.</source>
        <translation>Kein Befehl angegeben.</translation>
    </message>
    <message>
        <source>Unknown command &quot;%1&quot;.</source>
        <translation>Unbekannter Befehl &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The option --%1 belongs to the %2 command.</source>
        <extracomment>%1 an option&apos;s name, %2 a command&apos;s name, both as typed</extracomment>
        <translation>Die Option --%1 gehört zum Befehl %2.</translation>
    </message>
    <message>
        <source>The option --device needs a device name or index.</source>
        <translation>Die Option --device braucht einen Gerätenamen oder -index.</translation>
    </message>
    <message>
        <source>Unknown sort order &quot;%1&quot;.</source>
        <translation>Unbekannte Sortierung &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The song number must be 0 to %1.</source>
        <translation>Die Songnummer muss zwischen 0 und %1 liegen.</translation>
    </message>
    <message>
        <source>The hold time must be 0 to %1 seconds.</source>
        <translation>Die Haltezeit muss zwischen 0 und %1 Sekunden liegen.</translation>
    </message>
    <message>
        <source>Usage: quorvane-cli %1</source>
        <extracomment>%1 a command&apos;s synopsis as typed: &quot;convert-syx IN.syx OUT.mid [--song N]&quot;</extracomment>
        <translation>Aufruf: quorvane-cli %1</translation>
    </message>
</context>
<context>
    <name>ConnectionStateWidget</name>
    <message>
        <source>Not Ready</source>
        <translation>Nicht bereit</translation>
    </message>
    <message>
        <source>Online</source>
        <translation>Online</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
</context>
<context>
    <name>Console</name>
    <message>
        <source>Interrupted.</source>
        <translation>Unterbrochen.</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <extracomment>%1 the message (&quot;File load error.&quot;), %2 the file&apos;s name in quotes</extracomment>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>%1 %2: %3</source>
        <extracomment>%1 the message (&quot;File load error.&quot;), %2 the file&apos;s name in quotes, %3 why, a sentence</extracomment>
        <translation>%1 %2: %3</translation>
    </message>
    <message>
        <source>There is no folder %1.</source>
        <translation>Es gibt keinen Ordner %1.</translation>
    </message>
    <message>
        <source>The folder %1 cannot be written to.</source>
        <translation>In den Ordner %1 kann nicht geschrieben werden.</translation>
    </message>
</context>
<context>
    <name>DeviceListWidget</name>
    <message>
        <source>Instruments</source>
        <translation>Instrumente</translation>
    </message>
</context>
<context>
    <name>DeviceSelector</name>
    <message>
        <source>Instrument</source>
        <translation>Instrument</translation>
    </message>
</context>
<context>
    <name>FileCommands</name>
    <message>
        <source>quorvane-cli: %1 %2</source>
        <extracomment>%1 what is wrong, a sentence; %2 &quot;Usage: quorvane-cli&quot; and the command&apos;s synopsis</extracomment>
        <translation>quorvane-cli: %1 %2</translation>
    </message>
    <message>
        <source>there is no folder %1</source>
        <extracomment>Why a file cannot be written, after &quot;Cannot write &quot;song.mid&quot;: &quot;; %1 a folder in quotes</extracomment>
        <translation>es gibt keinen Ordner %1</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <translation>%1 ist kein Ordner</translation>
    </message>
    <message>
        <source>the folder cannot be written to</source>
        <translation>in den Ordner kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Cannot write %1: %2.</source>
        <extracomment>%1 the file&apos;s name in quotes, %2 why (&quot;the disk is full&quot;)</extracomment>
        <translation>%1 kann nicht geschrieben werden: %2.</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>der Datenträger ist voll</translation>
    </message>
    <message>
        <source>Cannot read standard input.</source>
        <translation>Die Standardeingabe kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>Cannot read %1: %2.</source>
        <extracomment>%1 the file&apos;s name in quotes, %2 why (&quot;no such file&quot;)</extracomment>
        <translation>%1 kann nicht gelesen werden: %2.</translation>
    </message>
    <message>
        <source>The output file name is empty.</source>
        <translation>Der Name der Ausgabedatei ist leer.</translation>
    </message>
    <message>
        <source>The output is the same file as the input.</source>
        <translation>Die Ausgabe ist dieselbe Datei wie die Eingabe.</translation>
    </message>
    <message>
        <source>No song data found for song %1.</source>
        <translation>Keine Songdaten für Song %1 gefunden.</translation>
    </message>
    <message>
        <source>No song data found.</source>
        <translation>Keine Songdaten gefunden.</translation>
    </message>
    <message>
        <source>The song data is incomplete.</source>
        <translation>Die Songdaten sind unvollständig.</translation>
    </message>
    <message>
        <source>Cannot read %1.</source>
        <translation>%1 kann nicht gelesen werden.</translation>
    </message>
</context>
<context>
    <name>FileTreeView</name>
    <message>
        <source>Folders</source>
        <translation>Ordnerstruktur</translation>
    </message>
</context>
<context>
    <name>FileView</name>
    <message>
        <source>File Name:</source>
        <translation>Dateiname:</translation>
    </message>
    <message>
        <source>Location:</source>
        <translation>Ordner:</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Laden</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Folder not found.</source>
        <translation>Ordner nicht gefunden.</translation>
    </message>
    <message>
        <source>File not found.</source>
        <translation>Datei nicht gefunden.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; will be overwritten.</source>
        <translation>„%1“ wird überschrieben.</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Receive one from the instrument or load a file first.</source>
        <translation>Empfangen Sie zuerst eine vom Instrument oder laden Sie eine Datei.</translation>
    </message>
    <message>
        <source>Invalid file name.</source>
        <translation>Ungültiger Dateiname.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a library file and cannot be replaced.</source>
        <translation>„%1“ ist keine Bibliotheksdatei und kann nicht ersetzt werden.</translation>
    </message>
</context>
<context>
    <name>HorizontalScrollBarButton</name>
    <message>
        <source>Scroll left</source>
        <translation>Nach links blättern</translation>
    </message>
    <message>
        <source>Scroll right</source>
        <translation>Nach rechts blättern</translation>
    </message>
</context>
<context>
    <name>InputFile</name>
    <message>
        <source>no such file</source>
        <translation>Datei nicht gefunden</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>keine Berechtigung</translation>
    </message>
    <message>
        <source>a part of the path is not a folder</source>
        <translation>ein Teil des Pfades ist kein Ordner</translation>
    </message>
    <message>
        <source>too many links</source>
        <translation>zu viele Links</translation>
    </message>
    <message>
        <source>the name is too long</source>
        <translation>der Name ist zu lang</translation>
    </message>
    <message>
        <source>no file name</source>
        <translation>kein Dateiname</translation>
    </message>
    <message>
        <source>a folder, not a file</source>
        <translation>ein Ordner, keine Datei</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>keine reguläre Datei</translation>
    </message>
    <message>
        <source>too large (more than %1 MB)</source>
        <translation>zu groß (mehr als %1 MB)</translation>
    </message>
    <message>
        <source>too large (more than %1 kB)</source>
        <translation>zu groß (mehr als %1 kB)</translation>
    </message>
</context>
<context>
    <name>InstrumentBackup</name>
    <message>
        <source>There is no folder &quot;%1&quot;.</source>
        <translation>Es gibt keinen Ordner „%1“.</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; cannot be written to.</source>
        <translation>In den Ordner „%1“ kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>The backup holds no performance.</source>
        <translation>Die Sicherung enthält keine Performance.</translation>
    </message>
    <message>
        <source>sending</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>reading back</source>
        <translation>Rücklesen</translation>
    </message>
    <message>
        <source>performance</source>
        <translation>Performance</translation>
    </message>
    <message>
        <source>song list</source>
        <translation>Songliste</translation>
    </message>
    <message>
        <source>song %1 of %2</source>
        <translation>Song %1 von %2</translation>
    </message>
    <message>
        <source>stopped before the second read</source>
        <translation>vor dem zweiten Lesen gestoppt</translation>
    </message>
    <message>
        <source>performance: %1</source>
        <translation>Performance: %1</translation>
    </message>
    <message>
        <source>song list: %1</source>
        <translation>Songliste: %1</translation>
    </message>
    <message>
        <source>song %1 (%2): %3</source>
        <translation>Song %1 (%2): %3</translation>
    </message>
    <message>
        <source>the two reads differ at block %1</source>
        <translation>die beiden Lesevorgänge weichen bei Block %1 voneinander ab</translation>
    </message>
    <message>
        <source>the instrument sent no performance</source>
        <translation>das Instrument hat keine Performance gesendet</translation>
    </message>
    <message>
        <source>Performance</source>
        <translation>Performance</translation>
    </message>
    <message>
        <source>the song could not be kept</source>
        <translation>der Song konnte nicht gesichert werden</translation>
    </message>
</context>
<context>
    <name>InstrumentCommands</name>
    <message>
        <source>The two reads differ at block %1.</source>
        <extracomment>%1 the block&apos;s address, three hex bytes: &quot;31 05 00&quot;</extracomment>
        <translation>Die beiden Lesevorgänge weichen bei Block %1 voneinander ab.</translation>
    </message>
    <message>
        <source>The instrument sent no performance.</source>
        <translation>Das Instrument hat keine Performance gesendet.</translation>
    </message>
    <message>
        <source>%1 Give --overwrite to replace it.</source>
        <extracomment>%1 the line for the failed save: &quot;File save error. &quot;Pad.QLB&quot;: ...&quot;</extracomment>
        <translation>%1 Zum Ersetzen --overwrite angeben.</translation>
    </message>
    <message>
        <source>Sent and verified.</source>
        <translation>Gesendet und geprüft.</translation>
    </message>
    <message>
        <source>The performance in this file is of a protocol version that cannot be sent.</source>
        <translation>Die Performance in dieser Datei hat eine Protokollversion, die nicht gesendet werden kann.</translation>
    </message>
    <message>
        <source>The file holds no performance.</source>
        <translation>Die Datei enthält keine Performance.</translation>
    </message>
    <message>
        <source>The performance in this file cannot be sent to this instrument.</source>
        <translation>Die Performance in dieser Datei kann nicht an dieses Instrument gesendet werden.</translation>
    </message>
    <message>
        <source>The performance in this file is damaged; nothing was sent.</source>
        <translation>Die Performance in dieser Datei ist beschädigt; es wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>The instrument has no song %1.</source>
        <translation>Das Instrument hat keinen Song %1.</translation>
    </message>
    <message>
        <source>Song %1 (%2): %3</source>
        <extracomment>%1 the song&apos;s number, %2 its name, %3 why it was not exported</extracomment>
        <translation>Song %1 (%2): %3</translation>
    </message>
    <message>
        <source>Cannot write %1.</source>
        <translation>%1 kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>No free file name for the song in %1.</source>
        <translation>Kein freier Dateiname für den Song in %1.</translation>
    </message>
</context>
<context>
    <name>InstrumentSession</name>
    <message>
        <source>Cannot create a temporary folder.</source>
        <translation>Ein temporärer Ordner kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>There is no device &quot;%1&quot;; see the devices command.</source>
        <translation>Es gibt kein Gerät &quot;%1&quot;; siehe den Befehl devices.</translation>
    </message>
    <message numerus="yes">
        <source>Received %n bytes</source>
        <translation>
            <numerusform>%n Byte empfangen</numerusform>
            <numerusform>%n Byte empfangen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LibraryProblemText</name>
    <message>
        <source>File load error.</source>
        <translation>Fehler beim Laden der Datei.</translation>
    </message>
    <message>
        <source>File save error.</source>
        <translation>Fehler beim Speichern der Datei.</translation>
    </message>
    <message>
        <source>Another file is being loaded or saved.</source>
        <translation>Gerade wird eine andere Datei geladen oder gespeichert.</translation>
    </message>
    <message>
        <source>The file does not exist.</source>
        <translation>Die Datei existiert nicht.</translation>
    </message>
    <message>
        <source>Its path, or a name in it, is too long.</source>
        <translation>Der Pfad der Datei oder ein Name darin ist zu lang.</translation>
    </message>
    <message>
        <source>The name of this file cannot be read in the system&apos;s character encoding.</source>
        <translation>Der Name dieser Datei lässt sich in der Zeichenkodierung des Systems nicht lesen.</translation>
    </message>
    <message>
        <source>It is a folder or a special file, not a library file.</source>
        <translation>Das ist ein Ordner oder eine Spezialdatei, keine Bibliotheksdatei.</translation>
    </message>
    <message>
        <source>It is too large to be a library file.</source>
        <translation>Die Datei ist zu groß für eine Bibliotheksdatei.</translation>
    </message>
    <message>
        <source>It cannot be read.</source>
        <translation>Die Datei kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>It is not a library file, or it is damaged.</source>
        <translation>Die Datei ist keine Bibliotheksdatei oder ist beschädigt.</translation>
    </message>
    <message>
        <source>The performance in it is damaged.</source>
        <translation>Die Performance darin ist beschädigt.</translation>
    </message>
    <message>
        <source>The file cannot be written to.</source>
        <translation>In die Datei kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>A file of that name exists already.</source>
        <translation>Eine Datei mit diesem Namen ist bereits vorhanden.</translation>
    </message>
    <message>
        <source>The folder does not exist.</source>
        <translation>Der Ordner existiert nicht.</translation>
    </message>
    <message>
        <source>The folder cannot be written to.</source>
        <translation>In den Ordner kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>It is a link to a file that does not exist.</source>
        <translation>Das ist ein Link auf eine Datei, die nicht existiert.</translation>
    </message>
    <message>
        <source>There is no performance to save.</source>
        <translation>Es gibt keine Performance zum Speichern.</translation>
    </message>
    <message>
        <source>The instrument&apos;s performance did not arrive; nothing was saved.</source>
        <translation>Die Performance des Instruments ist nicht angekommen; es wurde nichts gespeichert.</translation>
    </message>
    <message>
        <source>Its name has nothing before .%1, or it starts with a dot.</source>
        <translation>Der Dateiname hat nichts vor .%1 oder beginnt mit einem Punkt.</translation>
    </message>
    <message>
        <source>Its name holds a character a library file name may not hold.</source>
        <translation>Der Dateiname enthält ein Zeichen, das in Namen von Bibliotheksdateien nicht erlaubt ist.</translation>
    </message>
    <message>
        <source>Its name is too long (at most %1 bytes).</source>
        <translation>Der Dateiname ist zu lang (höchstens %1 Byte).</translation>
    </message>
    <message>
        <source>Its name does not end in .%1.</source>
        <translation>Der Dateiname endet nicht auf .%1.</translation>
    </message>
</context>
<context>
    <name>MainTabView</name>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Recall</source>
        <translation>Abrufen</translation>
    </message>
    <message>
        <source>Song
Import</source>
        <translation>Song
Import</translation>
    </message>
    <message>
        <source>Setup</source>
        <translation>Setup</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Laden</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
</context>
<context>
    <name>ModelEditor</name>
    <message>
        <source>Auto Sync is now off.</source>
        <translation>Auto Sync ist jetzt aus.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>%1
%2 kB</source>
        <translation>%1
%2 kB</translation>
    </message>
    <message>
        <source>Sending...</source>
        <translation>Senden...</translation>
    </message>
    <message>
        <source>Sending... %1 kB of %2 kB</source>
        <translation>Senden... %1 von %2 kB</translation>
    </message>
    <message>
        <source>Receiving... %1 kB</source>
        <translation>Empfangen... %1 kB</translation>
    </message>
    <message>
        <source>Receiving...</source>
        <translation>Empfangen...</translation>
    </message>
    <message>
        <source>Are you sure you want to quit this app?
Unsaved data will be lost.</source>
        <translation>Möchten Sie das Programm wirklich beenden?
Nicht gespeicherte Daten gehen verloren.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
</context>
<context>
    <name>ModelMemAPI</name>
    <message>
        <source>The instrument did not answer.</source>
        <translation>Das Instrument hat nicht geantwortet.</translation>
    </message>
    <message>
        <source>The rest of the instrument&apos;s answer did not come in time.</source>
        <translation>Der Rest der Antwort des Instruments kam nicht rechtzeitig an.</translation>
    </message>
    <message>
        <source>The instrument sent a damaged message.</source>
        <translation>Das Instrument hat eine beschädigte Nachricht gesendet.</translation>
    </message>
    <message>
        <source>The instrument refused the write.</source>
        <translation>Das Instrument hat das Schreiben abgelehnt.</translation>
    </message>
    <message>
        <source>The instrument&apos;s answers came out of order.</source>
        <translation>Die Antworten des Instruments kamen in falscher Reihenfolge an.</translation>
    </message>
    <message>
        <source>The request could not be written to the instrument.</source>
        <translation>Die Anfrage konnte nicht an das Instrument übertragen werden.</translation>
    </message>
    <message>
        <source>The connection to the instrument closed.</source>
        <translation>Die Verbindung zum Instrument wurde getrennt.</translation>
    </message>
    <message>
        <source>Bytes from the instrument were lost.</source>
        <translation>Vom Instrument gesendete Bytes gingen verloren.</translation>
    </message>
    <message>
        <source>The instrument&apos;s answer was incomplete.</source>
        <translation>Die Antwort des Instruments war unvollständig.</translation>
    </message>
    <message>
        <source>No instrument is selected.</source>
        <translation>Es ist kein Instrument ausgewählt.</translation>
    </message>
    <message>
        <source>The instrument is offline.</source>
        <translation>Das Instrument ist offline.</translation>
    </message>
    <message>
        <source>The instrument is not ready.</source>
        <translation>Das Instrument ist nicht bereit.</translation>
    </message>
    <message>
        <source>The instrument sent no data for this song.</source>
        <translation>Das Instrument hat für diesen Song keine Daten gesendet.</translation>
    </message>
    <message>
        <source>The transfer failed.</source>
        <translation>Die Übertragung ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>The file names the instrument &quot;%1&quot;, which is not connected, so no instrument is chosen now.</source>
        <translation>Die Datei nennt das Instrument „%1“, das nicht angeschlossen ist; daher ist jetzt kein Instrument ausgewählt.</translation>
    </message>
    <message>
        <source>The instrument was busy, so the performance was not sent.</source>
        <translation>Das Instrument war beschäftigt, daher wurde die Performance nicht gesendet.</translation>
    </message>
    <message>
        <source>The instrument was not ready, so the performance was not sent.</source>
        <translation>Das Instrument war nicht bereit, daher wurde die Performance nicht gesendet.</translation>
    </message>
    <message>
        <source>Auto Sync is now off.</source>
        <translation>Auto Sync ist jetzt aus.</translation>
    </message>
</context>
<context>
    <name>ModelParameters</name>
    <message>
        <source>Time out error.</source>
        <translation>Zeitüberschreitung.</translation>
    </message>
    <message>
        <source>The performance is damaged and was not sent.</source>
        <translation>Die Performance ist beschädigt und wurde nicht gesendet.</translation>
    </message>
    <message>
        <source>Song import error.</source>
        <translation>Fehler beim Song-Import.</translation>
    </message>
    <message>
        <source>Busy</source>
        <translation>Beschäftigt</translation>
    </message>
    <message>
        <source>Firmware version error.</source>
        <translation>Fehler bei der Firmware-Version.</translation>
    </message>
    <message>
        <source>Port open error.</source>
        <translation>Fehler beim Öffnen des Ports.</translation>
    </message>
    <message>
        <source>This file was previously saved by a newer version.</source>
        <translation>Diese Datei wurde mit einer neueren Version gespeichert.</translation>
    </message>
    <message>
        <source>Unknown error.</source>
        <translation>Unbekannter Fehler.</translation>
    </message>
</context>
<context>
    <name>PerformanceRecallView</name>
    <message>
        <source>Performance Name</source>
        <translation>Performance-Name</translation>
    </message>
    <message>
        <source>Auto Sync</source>
        <translation>Auto Sync</translation>
    </message>
    <message>
        <source>ON</source>
        <translation>EIN</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>AUS</translation>
    </message>
    <message>
        <source>Received at</source>
        <translation>Empfangen am</translation>
    </message>
    <message>
        <source> *</source>
        <translation> *</translation>
    </message>
    <message>
        <source>*</source>
        <translation>*</translation>
    </message>
</context>
<context>
    <name>PerformanceSendReceiveButton</name>
    <message>
        <source>Send to instrument</source>
        <translation>An Instrument senden</translation>
    </message>
    <message>
        <source>Receive from instrument</source>
        <translation>Vom Instrument empfangen</translation>
    </message>
    <message>
        <source>Sends the performance from the computer to the instrument.</source>
        <translation>Sendet die Performance vom Computer an das Instrument.</translation>
    </message>
    <message>
        <source>Receives the instrument&apos;s current performance into the computer.</source>
        <translation>Empfängt die aktuelle Performance des Instruments auf den Computer.</translation>
    </message>
</context>
<context>
    <name>ProgramOptions</name>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>unbekannte Option „%1“</translation>
    </message>
    <message>
        <source>Usage: %1</source>
        <extracomment>%1 the program&apos;s synopsis, as typed</extracomment>
        <translation>Aufruf: %1</translation>
    </message>
    <message>
        <source>Desktop companion for the VESPERA synthesizer.

  FILE.QLB                       open this library file; when Quorvane already
                                 runs, it opens the file there
  --virtual-instrument[=FOLDER]  add a simulated VESPERA to the devices, with the
                                 built-in content or the content of FOLDER
                                 (also: QUORVANE_VIRTUAL_INSTRUMENT=[FOLDER])
  --help                         show this text
  --version                      show the version
</source>
        <extracomment>Keep FILE.QLB, the options and QUORVANE_VIRTUAL_INSTRUMENT as they are, and the descriptions in their column.</extracomment>
        <translation>Desktop-Begleiter für den VESPERA-Synthesizer.

  FILE.QLB                       diese Bibliotheksdatei öffnen; läuft Quorvane
                                 schon, öffnet es die Datei dort
  --virtual-instrument[=FOLDER]  einen simulierten VESPERA zu den Geräten hinzufügen,
                                 mit eingebautem Inhalt oder dem Inhalt von FOLDER
                                 (auch: QUORVANE_VIRTUAL_INSTRUMENT=[FOLDER])
  --help                         diesen Text zeigen
  --version                      die Version zeigen
</translation>
    </message>
</context>
<context>
    <name>QuorvaneCli</name>
    <message>
        <source>The name &quot;%1&quot; cannot be used: it is not valid in the file names&apos; encoding.</source>
        <extracomment>%1 an argument&apos;s bytes, those beyond ASCII as <byte value="x0"/>HH</extracomment>
        <translation>Der Name &quot;%1&quot; kann nicht verwendet werden: Er ist in der Zeichenkodierung der Dateinamen ungültig.</translation>
    </message>
    <message>
        <source>quorvane-cli: %1 See quorvane-cli --help.</source>
        <extracomment>%1 what is wrong with the command line, a sentence</extracomment>
        <translation>quorvane-cli: %1 Siehe quorvane-cli --help.</translation>
    </message>
    <message>
        <source>Cannot write to standard output.</source>
        <translation>In die Standardausgabe kann nicht geschrieben werden.</translation>
    </message>
</context>
<context>
    <name>ReadComparison</name>
    <message>
        <source>The instrument kept a different performance; blocks that differ: %1.</source>
        <extracomment>%1 the blocks&apos; addresses: &quot;31 05 00, 31 06 00&quot;</extracomment>
        <translation>Das Instrument hat eine andere Performance behalten; abweichende Blöcke: %1.</translation>
    </message>
</context>
<context>
    <name>SettingsView</name>
    <message>
        <source>Firmware Version</source>
        <translation>Firmware-Version</translation>
    </message>
    <message>
        <source>Back Up...</source>
        <translation>Sichern...</translation>
    </message>
    <message>
        <source>Back up the performance and every song into a folder</source>
        <translation>Performance und alle Songs in einen Ordner sichern</translation>
    </message>
    <message>
        <source>Restore...</source>
        <translation>Wiederherstellen...</translation>
    </message>
    <message>
        <source>Send a backed-up performance back to the instrument</source>
        <translation>Eine gesicherte Performance zurück an das Instrument senden</translation>
    </message>
    <message>
        <source>© The Quorvane developers • GPL-3.0-or-later</source>
        <translation>© Die Quorvane-Entwickler • GPL-3.0-or-later</translation>
    </message>
    <message>
        <source>No Assign</source>
        <translation>Kein Instrument</translation>
    </message>
</context>
<context>
    <name>SongFileCopy</name>
    <message>
        <source>&quot;%1&quot; cannot be written: %2.</source>
        <translation>„%1“ kann nicht geschrieben werden: %2.</translation>
    </message>
    <message>
        <source>The exported song file cannot be read: %1.</source>
        <translation>Die exportierte Songdatei kann nicht gelesen werden: %1.</translation>
    </message>
    <message>
        <source>The exported song file is not a regular file.</source>
        <translation>Die exportierte Songdatei ist keine reguläre Datei.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a link to a file that does not exist.</source>
        <translation>„%1“ ist ein Link auf eine Datei, die nicht existiert.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a folder or a special file, not a file to replace.</source>
        <translation>„%1“ ist ein Ordner oder eine Spezialdatei, keine Datei zum Ersetzen.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be written to.</source>
        <translation>In „%1“ kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>No free name for &quot;%1&quot; is left in the folder.</source>
        <translation>Im Ordner ist kein freier Name für „%1“ mehr übrig.</translation>
    </message>
    <message>
        <source>The folder does not exist.</source>
        <translation>Der Ordner existiert nicht.</translation>
    </message>
    <message>
        <source>The folder cannot be written to.</source>
        <translation>In den Ordner kann nicht geschrieben werden.</translation>
    </message>
</context>
<context>
    <name>SongImportView</name>
    <message>
        <source>Standard MIDI Files (*.mid)</source>
        <translation>Standard-MIDI-Dateien (*.mid)</translation>
    </message>
    <message>
        <source>No songs on the instrument.</source>
        <translation>Keine Songs auf dem Instrument.</translation>
    </message>
    <message>
        <source>Update Song List</source>
        <translation>Liste aktualisieren</translation>
    </message>
    <message>
        <source>Update Song List (F5)</source>
        <translation>Songliste aktualisieren (F5)</translation>
    </message>
    <message>
        <source>The song could not be exported.</source>
        <translation>Der Song konnte nicht exportiert werden.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;Save As...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Show in &amp;Folder</source>
        <translation>Im &amp;Ordner anzeigen</translation>
    </message>
    <message>
        <source>Song Import</source>
        <translation>Song Import</translation>
    </message>
    <message>
        <source>&amp;Export All Songs...</source>
        <translation>Alle Songs &amp;exportieren...</translation>
    </message>
    <message>
        <source>Save Song As</source>
        <translation>Song speichern unter</translation>
    </message>
    <message>
        <source>The song could not be saved.</source>
        <translation>Der Song konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Export All Songs</source>
        <translation>Alle Songs exportieren</translation>
    </message>
    <message>
        <source>The songs could not be exported.</source>
        <translation>Die Songs konnten nicht exportiert werden.</translation>
    </message>
</context>
<context>
    <name>SongItemListView</name>
    <message>
        <source>Songs</source>
        <translation>Songs</translation>
    </message>
</context>
<context>
    <name>SortSelector</name>
    <message>
        <source>Sort</source>
        <translation>Sortieren</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>Nummer</translation>
    </message>
</context>
<context>
    <name>quorvane</name>
    <message>
        <source>quorvane: cannot listen at %1; later starts cannot reach this one</source>
        <translation>quorvane: kann an %1 nicht lauschen; spätere Starts erreichen dieses Programm nicht</translation>
    </message>
    <message>
        <source>quorvane: cannot keep a single instance in %1; starting without</source>
        <translation>quorvane: kann in %1 keine einzelne Instanz sichern; Start ohne</translation>
    </message>
    <message>
        <source>the running Quorvane does not answer</source>
        <translation>das laufende Quorvane antwortet nicht</translation>
    </message>
    <message>
        <source>the running Quorvane cannot listen at %1</source>
        <translation>das laufende Quorvane kann an %1 nicht lauschen</translation>
    </message>
    <message>
        <source>quorvane: %1; %2 was not opened</source>
        <translation>quorvane: %1; %2 wurde nicht geöffnet</translation>
    </message>
</context>
</TS>
