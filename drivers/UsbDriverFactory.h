#pragma once

#include "instrument/VirtualInstrumentChoice.h"

#include <memory>

class IUsbBulkDriver;

// The USB layer the program talks through: the system's USB MIDI instruments, followed by
// the virtual instrument when it was chosen. Null with *error when the virtual instrument's
// folder cannot be used.
std::unique_ptr<IUsbBulkDriver> createUsbDriver(const VirtualInstrumentChoice &choice, QString *error);
