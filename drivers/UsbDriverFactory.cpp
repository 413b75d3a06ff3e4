/*
 * Builds the composite USB driver. The ALSA driver is always first. When the choice is enabled,
 * the virtual instrument follows it, with built-in content or content loaded from a folder.
 */
#include "drivers/UsbDriverFactory.h"

#include "instrument/VirtualInstrumentDriver.h"
#include "usb/CompositeUsbBulkDriver.h"
#include "usb/alsa/AlsaUsbBulkDriver.h"

std::unique_ptr<IUsbBulkDriver> createUsbDriver(const VirtualInstrumentChoice &choice, QString *error)
{
    std::vector<std::unique_ptr<IUsbBulkDriver>> drivers;
    drivers.push_back(std::make_unique<AlsaUsbBulkDriver>());
    if (choice.enabled) {
        VirtualInstrumentContent content = VirtualInstrumentContent::builtIn();
        // An empty folder keeps the built-in content; only a named folder that fails to load makes
        // the result null.
        if (!choice.folder.isEmpty() && !VirtualInstrumentContent::load(choice.folder, &content, error))
            return nullptr;
        drivers.push_back(std::make_unique<VirtualInstrumentDriver>(std::move(content)));
    }
    return std::make_unique<CompositeUsbBulkDriver>(std::move(drivers));
}
