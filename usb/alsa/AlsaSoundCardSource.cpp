#include "usb/alsa/AlsaSoundCardSource.h"

#include <alsa/asoundlib.h>
#include <libudev.h>
#include <memory>

namespace {

constexpr size_t kInputBufferBytes = 1024 * 1024;
constexpr size_t kMinInputBufferBytes = 64 * 1024;

struct UdevDeleter
{
    void operator()(udev *u) const { udev_unref(u); }
    void operator()(udev_device *d) const { udev_device_unref(d); }
};

bool readHex16(const char *text, quint16 *value)
{
    if (!text)
        return false;
    bool ok = false;
    const uint v = QString::fromLatin1(text).toUInt(&ok, 16);
    if (!ok || v > 0xFFFF)
        return false;
    *value = static_cast<quint16>(v);
    return true;
}

// The ids and product string of the USB device a card belongs to; false for other cards.
bool readUsbIdentity(udev *context, SoundCard *card)
{
    const QByteArray sysname = QByteArray("card") + QByteArray::number(card->number);
    std::unique_ptr<udev_device, UdevDeleter> device(
        udev_device_new_from_subsystem_sysname(context, "sound", sysname.constData()));
    if (!device)
        return false;
    // Owned by the child device.
    udev_device *usb = udev_device_get_parent_with_subsystem_devtype(device.get(), "usb", "usb_device");
    if (!usb)
        return false;
    if (!readHex16(udev_device_get_sysattr_value(usb, "idVendor"), &card->vendorId) ||
        !readHex16(udev_device_get_sysattr_value(usb, "idProduct"), &card->productId))
        return false;
    card->name = QString::fromUtf8(udev_device_get_sysattr_value(usb, "product"));
    return true;
}

void readPorts(SoundCard *card)
{
    snd_ctl_t *ctl = nullptr;
    const QByteArray name = "hw:" + QByteArray::number(card->number);
    if (snd_ctl_open(&ctl, name.constData(), 0) < 0)
        return;
    snd_rawmidi_info_t *info = nullptr;
    snd_rawmidi_info_malloc(&info);
    int device = -1;
    while (info && snd_ctl_rawmidi_next_device(ctl, &device) >= 0 && device >= 0) {
        snd_rawmidi_info_set_device(info, static_cast<unsigned>(device));
        snd_rawmidi_info_set_subdevice(info, 0);
        snd_rawmidi_info_set_stream(info, SND_RAWMIDI_STREAM_OUTPUT);
        if (snd_ctl_rawmidi_info(ctl, info) < 0)
            continue;
        const int subdevices = static_cast<int>(snd_rawmidi_info_get_subdevices_count(info));
        for (int s = 0; s < subdevices; ++s)
            card->ports.append({device, s});
    }
    snd_rawmidi_info_free(info);
    snd_ctl_close(ctl);
}

class AlsaRawMidiHandle : public RawMidiHandle
{
public:
    AlsaRawMidiHandle(snd_rawmidi_t *in, snd_rawmidi_t *out, int fd) : m_in(in), m_out(out), m_fd(fd) {}
    ~AlsaRawMidiHandle() override
    {
        snd_rawmidi_close(m_in);
        snd_rawmidi_close(m_out);
    }
    int fd() const override { return m_fd; }
    quint64 takeLostBytes() override
    {
        // The kernel counts what it dropped since the last status read and starts again at 0.
        snd_rawmidi_status_t *status = nullptr;
        if (snd_rawmidi_status_malloc(&status) < 0)
            return 0;
        const quint64 lost = snd_rawmidi_status(m_in, status) == 0 ? snd_rawmidi_status_get_xruns(status) : 0;
        snd_rawmidi_status_free(status);
        return lost;
    }

private:
    snd_rawmidi_t *m_in;
    snd_rawmidi_t *m_out;
    int m_fd;
};

} // namespace

QVector<SoundCard> AlsaSoundCardSource::usbCards()
{
    QVector<SoundCard> cards;
    std::unique_ptr<udev, UdevDeleter> context(udev_new());
    if (!context)
        return cards;
    int number = -1;
    while (snd_card_next(&number) >= 0 && number >= 0) {
        SoundCard card;
        card.number = number;
        if (!readUsbIdentity(context.get(), &card))
            continue;
        readPorts(&card);
        cards.append(card);
    }
    return cards;
}

std::unique_ptr<RawMidiHandle> AlsaSoundCardSource::openPort(int card, RawMidiPortAddress port)
{
    // Without SND_RAWMIDI_APPEND the subdevice is ours alone; a busy one fails with EBUSY.
    const QByteArray name =
        QStringLiteral("hw:%1,%2,%3").arg(card).arg(port.device).arg(port.subdevice).toLatin1();
    snd_rawmidi_t *in = nullptr;
    snd_rawmidi_t *out = nullptr;
    if (snd_rawmidi_open(&in, &out, name.constData(), SND_RAWMIDI_NONBLOCK) < 0)
        return nullptr;
    // The kernel's input buffer (4 KiB by default) drops what arrives while it is full: make it
    // hold a whole answer, so a reader that falls behind loses nothing. Kernels take at most
    // 1 MiB; a smaller one is still better than the default.
    snd_rawmidi_params_t *params = nullptr;
    if (snd_rawmidi_params_malloc(&params) == 0) {
        if (snd_rawmidi_params_current(in, params) == 0) {
            for (size_t size = kInputBufferBytes; size >= kMinInputBufferBytes; size /= 2) {
                if (snd_rawmidi_params_set_buffer_size(in, params, size) == 0 &&
                    snd_rawmidi_params(in, params) == 0)
                    break;
            }
        }
        snd_rawmidi_params_free(params);
    }
    // Both directions of a hardware port share one descriptor.
    pollfd pfd{};
    if (snd_rawmidi_poll_descriptors(in, &pfd, 1) != 1) {
        snd_rawmidi_close(in);
        snd_rawmidi_close(out);
        return nullptr;
    }
    return std::make_unique<AlsaRawMidiHandle>(in, out, pfd.fd);
}
