// A stand-in for libusb, loaded with LD_PRELOAD into a real programmer (iceprog, through libftdi
// on libusb-0.1; openFPGALoader, through libftdi1 and itself on libusb-1.0), that presents one
// FT2232H, as an iCE40 board has it, and forwards every control and bulk transfer to the fake
// board of the tests (fake_usb_server.mjs, around fake_ft2232h.mjs) over the Unix socket that
// HEXWORDS_FAKE_USB names. The descriptors are the chip's: vendor 0x0403, product 0x6010,
// bcdDevice 0x0700 (which libftdi takes for a 2232H), two interfaces of two bulk endpoints of 512
// bytes. What the fake board refuses comes back as libusb's errors: a board gone as no device, a
// claim as busy, an open as access denied. Only what those programs call is here.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include <libusb-1.0/libusb.h>
#include <usb.h>

namespace {

// The fake board's answers (fake_usb_server.mjs).
enum class Status : std::uint8_t { done, gone, busy, denied, stalled, failed };
// Each request frame begins with one of these codes as a byte. open_device is 1 and the others
// count up from it, so claim is 2, bulk_in is 8 and echo is 9.
enum Operation : std::uint8_t {
    open_device = 1,
    claim,
    release,
    close_device,
    control_out,
    control_in,
    bulk_out,
    bulk_in,
    echo
};
// The status is taken from the first byte of the reply and the data from the bytes that follow it.
// Every failure built in ask comes back with empty data.
struct Answer {
    Status status;
    std::vector<std::uint8_t> data;
};

// One connection serves the whole process. Its socket stays -1 until the first request, and that
// same socket then carries every later request.
struct Connection {
    int socket = -1;
    std::string last_error; // for libusb-0.1's usb_strerror
};

// A function-local static is built on its first use, so it is ready whenever the preloaded library
// is first called.
Connection &connection() {
    static Connection made;
    return made;
}

// Reads four bytes as an unsigned little-endian number, folding from bytes[3] down to bytes[0].
// For example, 10 00 00 00 gives 16 and 00 02 00 00 gives 512.
std::uint32_t little_endian(const std::uint8_t *bytes) {
    std::uint32_t value = 0;
    for (int at = 3; at >= 0; --at)
        value = value << 8 | bytes[at];
    return value;
}

// Every byte through a call of read or write, which may move fewer at a time.
template <typename Byte, typename Move>
bool move_all(Move move, int socket, Byte *bytes, std::size_t size) {
    // A return of zero (the peer closed) or a negative one (an error) ends the loop with false, so
    // the caller treats a part-moved frame as a failure. An interrupted call is not tried again.
    while (size > 0) {
        const ssize_t moved = move(socket, bytes, size);
        if (moved <= 0)
            return false;
        bytes += moved;
        size -= static_cast<std::size_t>(moved);
    }
    return true;
}

// A request to the fake board, and its answer; a board that cannot be reached is a board gone.
Answer ask(Operation operation, const std::vector<std::uint8_t> &payload) {
    Connection &to = connection();
    // The first request connects. Later requests reuse the socket.
    if (to.socket < 0) {
        const char *path = std::getenv("HEXWORDS_FAKE_USB");
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path and its terminating NUL must fit in sun_path, hence the >=. An unset variable
        // or an overlong path turns every call into a no-device error.
        if (path == nullptr || std::strlen(path) >= sizeof address.sun_path) {
            std::fprintf(stderr,
                         "usb_stand_in: HEXWORDS_FAKE_USB names no socket of the fake board\n");
            return {Status::gone, {}};
        }
        std::strcpy(address.sun_path, path);
        to.socket = socket(AF_UNIX, SOCK_STREAM, 0);
        if (to.socket < 0 ||
            connect(to.socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            std::fprintf(stderr, "usb_stand_in: the fake board at %s does not answer\n", path);
            return {Status::gone, {}};
        }
    }
    // The frame is one operation byte, the payload length as four little-endian bytes, then the
    // payload. For example, claiming interface 1 sends 02 01 00 00 00 01.
    std::vector<std::uint8_t> frame{operation};
    const auto size = static_cast<std::uint32_t>(payload.size());
    for (int shift = 0; shift < 32; shift += 8)
        frame.push_back(static_cast<std::uint8_t>(size >> shift));
    frame.insert(frame.end(), payload.begin(), payload.end());
    // The reply's head has the same shape: one status byte, then the four-byte little-endian
    // length of the data after it.
    std::uint8_t head[5];
    if (!move_all(write, to.socket, frame.data(), frame.size()) ||
        !move_all(read, to.socket, head, sizeof head)) {
        return {Status::gone, {}};
    }
    const std::uint32_t length = little_endian(head + 1);
    // The status byte is read by its position in Status: 0 done, 1 gone, 2 busy, 3 denied, 4
    // stalled, 5 failed. The buffer is sized from the head before the data is read into it.
    Answer answer{static_cast<Status>(head[0]), std::vector<std::uint8_t>(length)};
    // A reply that stops after its head also counts as a board gone.
    if (!move_all(read, to.socket, answer.data.data(), length))
        return {Status::gone, {}};
    return answer;
}

// Appends the low byte first, the order little_endian reads. Bits above 16 are dropped, so 0x12345
// goes as 45 23.
void put16(std::vector<std::uint8_t> &bytes, unsigned value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

// A control transfer, in or out as the request type says: the bytes moved, or the answer's status.
Answer control(unsigned request_type, unsigned request, unsigned value, unsigned index,
               std::uint8_t *data, unsigned length) {
    // The control payload is the request type and the request as one byte each, then value and
    // index as 16-bit little-endian numbers.
    std::vector<std::uint8_t> payload{static_cast<std::uint8_t>(request_type),
                                      static_cast<std::uint8_t>(request)};
    put16(payload, value);
    put16(payload, index);
    // Bit 7 of the request type set means device to host. An in request sends only the length it
    // wants, while an out request sends its data bytes.
    const bool in = (request_type & 0x80) != 0;
    if (in)
        put16(payload, length);
    else
        payload.insert(payload.end(), data, data + length);
    Answer answer = ask(in ? control_in : control_out, payload);
    if (in && answer.status == Status::done)
        std::memcpy(data, answer.data.data(), std::min<std::size_t>(length, answer.data.size()));
    return answer;
}

// A bulk transfer, in or out as the endpoint's address says; the bytes moved, through moved.
Status bulk(unsigned endpoint, std::uint8_t *data, unsigned length, unsigned &moved) {
    // The bulk payload starts with the endpoint address, with its direction bit kept.
    std::vector<std::uint8_t> payload{static_cast<std::uint8_t>(endpoint)};
    const bool in = (endpoint & 0x80) != 0;
    // An in request asks for length as 32 bits, in two 16-bit halves with the low half first. For
    // example, 70000 (0x11170) goes as 70 11 01 00.
    if (in) {
        put16(payload, length);
        put16(payload, length >> 16);
    } else {
        payload.insert(payload.end(), data, data + length);
    }
    const Answer answer = ask(in ? bulk_in : bulk_out, payload);
    // moved is cleared before the status is checked, so every failure reports zero bytes moved.
    moved = 0;
    if (answer.status != Status::done)
        return answer.status;
    if (in) {
        moved = static_cast<unsigned>(std::min<std::size_t>(length, answer.data.size()));
        std::memcpy(data, answer.data.data(), moved);
    } else if (answer.data.size() == 4) {
        moved = little_endian(answer.data.data());
    }
    return Status::done;
}

// Both libraries' device descriptors use these values. packet_size is the wMaxPacketSize of every
// bulk endpoint below.
constexpr std::uint16_t vendor_id = 0x0403, product_id = 0x6010, chip_release = 0x0700,
                        packet_size = 512;
// The string descriptors by index. Index 1 is the manufacturer and index 2 the product, matching
// iManufacturer 1 and iProduct 2 in the device descriptors. Index 0 is never handed out, because
// copy_string rejects it.
const char *const strings[] = {"", "FTDI", "Dual RS232-HS"};

// Maps the board's status onto libusb-1.0 codes. A stall becomes PIPE, and failed or any unlisted
// status becomes IO.
int error_1_0(Status status) {
    switch (status) {
    case Status::done:
        return LIBUSB_SUCCESS;
    case Status::gone:
        return LIBUSB_ERROR_NO_DEVICE;
    case Status::busy:
        return LIBUSB_ERROR_BUSY;
    case Status::denied:
        return LIBUSB_ERROR_ACCESS;
    case Status::stalled:
        return LIBUSB_ERROR_PIPE;
    default:
        return LIBUSB_ERROR_IO;
    }
}

// libusb-0.1 reports errors as negative errno values. The matching text is stored first, so
// usb_strerror always describes the latest status seen, even a success. said is indexed by the
// status value, in the enum's order.
int error_0_1(Status status) {
    static const char *const said[] = {"",
                                       "No such device",
                                       "Device or resource busy",
                                       "Permission denied",
                                       "Broken pipe",
                                       "Input/output error"};
    connection().last_error = said[static_cast<int>(status)];
    switch (status) {
    case Status::done:
        return 0;
    case Status::gone:
        return -ENODEV;
    case Status::busy:
        return -EBUSY;
    case Status::denied:
        return -EACCES;
    case Status::stalled:
        return -EPIPE;
    default:
        return -EIO;
    }
}

// Copies at most length-1 bytes, always ends them with a NUL, and returns the count without the
// NUL. For example, index 2 with length 8 gives "Dual RS" and 7. An index outside 1..2, or no room
// at all, gives LIBUSB_ERROR_INVALID_PARAM, and the 0.1 call returns that code too.
int copy_string(int index, unsigned char *into, int length) {
    if (index <= 0 || index > 2 || length <= 0)
        return LIBUSB_ERROR_INVALID_PARAM;
    const int size = std::min(static_cast<int>(std::strlen(strings[index])), length - 1);
    std::memcpy(into, strings[index], static_cast<std::size_t>(size));
    into[size] = 0;
    return size;
}

// libusb-0.1's view of the chip: one bus, one device, one configuration of two interfaces.
usb_endpoint_descriptor endpoints_0_1[2][2] = {
    {{USB_DT_ENDPOINT_SIZE, USB_DT_ENDPOINT, 0x81, USB_ENDPOINT_TYPE_BULK, packet_size, 0, 0, 0,
      nullptr, 0},
     {USB_DT_ENDPOINT_SIZE, USB_DT_ENDPOINT, 0x02, USB_ENDPOINT_TYPE_BULK, packet_size, 0, 0, 0,
      nullptr, 0}},
    {{USB_DT_ENDPOINT_SIZE, USB_DT_ENDPOINT, 0x83, USB_ENDPOINT_TYPE_BULK, packet_size, 0, 0, 0,
      nullptr, 0},
     {USB_DT_ENDPOINT_SIZE, USB_DT_ENDPOINT, 0x04, USB_ENDPOINT_TYPE_BULK, packet_size, 0, 0, 0,
      nullptr, 0}}};
// Both interfaces are vendor-specific (class, subclass and protocol 0xff), with iInterface 2 and
// two endpoints each. Interface 0 uses in 0x81 and out 0x02, and interface 1 uses in 0x83 and out
// 0x04.
usb_interface_descriptor interfaces_0_1[2] = {{USB_DT_INTERFACE_SIZE, USB_DT_INTERFACE, 0, 0, 2,
                                               0xff, 0xff, 0xff, 2, endpoints_0_1[0], nullptr, 0},
                                              {USB_DT_INTERFACE_SIZE, USB_DT_INTERFACE, 1, 0, 2,
                                               0xff, 0xff, 0xff, 2, endpoints_0_1[1], nullptr, 0}};
// Each interface has exactly one alternate setting.
usb_interface interface_list_0_1[2] = {{&interfaces_0_1[0], 1}, {&interfaces_0_1[1], 1}};
// wTotalLength 55 is one 9-byte configuration, two 9-byte interfaces and four 7-byte endpoints
// (9+18+28). 0x80 is the bit the USB standard requires in bmAttributes, and MaxPower 50 counts
// units of 2 mA.
usb_config_descriptor configuration_0_1 = {USB_DT_CONFIG_SIZE, USB_DT_CONFIG, 55, 2, 1, 0, 0x80, 50,
                                           interface_list_0_1, nullptr,       0};
// These stay zeroed until usb_init links the bus and the device to each other.
usb_bus bus_0_1{};
struct usb_device device_0_1 {};

// libusb-1.0's.
const libusb_endpoint_descriptor endpoints_1_0[2][2] = {
    {{LIBUSB_DT_ENDPOINT_SIZE, LIBUSB_DT_ENDPOINT, 0x81, LIBUSB_TRANSFER_TYPE_BULK, packet_size, 0,
      0, 0, nullptr, 0},
     {LIBUSB_DT_ENDPOINT_SIZE, LIBUSB_DT_ENDPOINT, 0x02, LIBUSB_TRANSFER_TYPE_BULK, packet_size, 0,
      0, 0, nullptr, 0}},
    {{LIBUSB_DT_ENDPOINT_SIZE, LIBUSB_DT_ENDPOINT, 0x83, LIBUSB_TRANSFER_TYPE_BULK, packet_size, 0,
      0, 0, nullptr, 0},
     {LIBUSB_DT_ENDPOINT_SIZE, LIBUSB_DT_ENDPOINT, 0x04, LIBUSB_TRANSFER_TYPE_BULK, packet_size, 0,
      0, 0, nullptr, 0}}};
const libusb_interface_descriptor interfaces_1_0[2] = {
    {LIBUSB_DT_INTERFACE_SIZE, LIBUSB_DT_INTERFACE, 0, 0, 2, 0xff, 0xff, 0xff, 2, endpoints_1_0[0],
     nullptr, 0},
    {LIBUSB_DT_INTERFACE_SIZE, LIBUSB_DT_INTERFACE, 1, 0, 2, 0xff, 0xff, 0xff, 2, endpoints_1_0[1],
     nullptr, 0}};
const libusb_interface interface_list_1_0[2] = {{&interfaces_1_0[0], 1}, {&interfaces_1_0[1], 1}};
// This descriptor is not const, because libusb_get_config_descriptor hands out a plain pointer to
// it. Since freeing does nothing, every caller shares this one object.
libusb_config_descriptor configuration_1_0 = {
    LIBUSB_DT_CONFIG_SIZE, LIBUSB_DT_CONFIG, 55, 2, 1, 0, 0x80, 50, interface_list_1_0, nullptr, 0};

// Asynchronous transfers, done at once and completed at the next handling of events.
std::vector<libusb_transfer *> &completed() {
    // Holds the transfers submitted since events were last handled, in the order they were
    // submitted.
    static std::vector<libusb_transfer *> waiting;
    return waiting;
}

} // namespace

// Both libraries leave these types opaque, so they are defined here. The handles record only the
// interface claimed most recently.
struct usb_dev_handle {
    int interface;
};
struct libusb_context {
    int users;
};
struct libusb_device {
    int references;
};
struct libusb_device_handle {
    int interface;
};

namespace {
// There is a single instance of each, so every successful open returns the same handle.
libusb_context context_1_0{};
libusb_device device_1_0{};
libusb_device_handle handle_1_0{};
usb_dev_handle handle_0_1{};
} // namespace

extern "C" {

// --- libusb-0.1 ------------------------------------------------------------------------------
void usb_init() {
    // bcdUSB is 2.0, endpoint 0 takes 64-byte packets, the string indexes are 1 and 2 with no
    // serial, and there is one configuration. These are the same values
    // libusb_get_device_descriptor returns.
    device_0_1.descriptor = {USB_DT_DEVICE_SIZE, USB_DT_DEVICE, 0x0200,       0, 0, 0, 64,
                             vendor_id,          product_id,    chip_release, 1, 2, 0, 1};
    device_0_1.config = &configuration_0_1;
    device_0_1.bus = &bus_0_1;
    // Directory "001" and file "002" match the bus 1 and address 2 that libusb-1.0 is told.
    std::strcpy(device_0_1.filename, "002");
    bus_0_1.devices = &device_0_1;
    std::strcpy(bus_0_1.dirname, "001");
}
// These report one bus and one device found. The lists they refer to exist only after usb_init has
// run.
int usb_find_busses() { return 1; }
int usb_find_devices() { return 1; }
usb_bus *usb_get_busses() { return &bus_0_1; }

// Every open goes to the board, which may refuse it. Otherwise all callers get the one shared
// handle.
usb_dev_handle *usb_open(struct usb_device *) {
    return error_0_1(ask(open_device, {}).status) == 0 ? &handle_0_1 : nullptr;
}
int usb_close(usb_dev_handle *) { return error_0_1(ask(close_device, {}).status); }
// The interface is recorded before the board answers, so a refused claim still leaves it set. Only
// its low byte is sent.
int usb_claim_interface(usb_dev_handle *handle, int interface) {
    handle->interface = interface;
    return error_0_1(ask(claim, {static_cast<std::uint8_t>(interface)}).status);
}
int usb_release_interface(usb_dev_handle *, int interface) {
    return error_0_1(ask(release, {static_cast<std::uint8_t>(interface)}).status);
}
int usb_detach_kernel_driver_np(usb_dev_handle *, int) { return -ENODATA; } // no driver holds it

int usb_control_msg(usb_dev_handle *, int request_type, int request, int value, int index,
                    char *bytes, int size, int) {
    const Answer answer =
        control(static_cast<unsigned>(request_type), static_cast<unsigned>(request),
                static_cast<unsigned>(value), static_cast<unsigned>(index),
                reinterpret_cast<std::uint8_t *>(bytes), static_cast<unsigned>(size));
    if (answer.status != Status::done)
        return error_0_1(answer.status);
    // An in transfer returns the number of bytes the board sent. An out transfer returns the whole
    // size asked.
    return (request_type & 0x80) != 0 ? static_cast<int>(answer.data.size()) : size;
}
int usb_bulk_write(usb_dev_handle *, int endpoint, const char *bytes, int size, int) {
    // The data is copied because bulk takes a writable pointer. Clearing bit 7 makes this an out
    // transfer whatever endpoint number is passed, just as the read below forces bit 7 on.
    std::vector<std::uint8_t> data(bytes, bytes + size);
    unsigned moved = 0;
    const Status status = bulk(static_cast<unsigned>(endpoint) & 0x7f, data.data(),
                               static_cast<unsigned>(size), moved);
    return status == Status::done ? static_cast<int>(moved) : error_0_1(status);
}
int usb_bulk_read(usb_dev_handle *, int endpoint, char *bytes, int size, int) {
    unsigned moved = 0;
    const Status status =
        bulk(static_cast<unsigned>(endpoint) | 0x80, reinterpret_cast<std::uint8_t *>(bytes),
             static_cast<unsigned>(size), moved);
    return status == Status::done ? static_cast<int>(moved) : error_0_1(status);
}
int usb_get_string_simple(usb_dev_handle *, int index, char *into, size_t length) {
    return copy_string(index, reinterpret_cast<unsigned char *>(into), static_cast<int>(length));
}
char *usb_strerror() { return connection().last_error.data(); }

// --- libusb-1.0 ------------------------------------------------------------------------------
int libusb_init(libusb_context **context) {
    // A null context asks for the default one, so nothing is written back.
    if (context != nullptr)
        *context = &context_1_0;
    return LIBUSB_SUCCESS;
}
void libusb_exit(libusb_context *) {}
ssize_t libusb_get_device_list(libusb_context *, libusb_device ***list) {
    // Two zeroed slots leave the second null, which ends the list. The count returned is 1, and
    // libusb_free_device_list releases the array.
    auto **devices = static_cast<libusb_device **>(std::calloc(2, sizeof(libusb_device *)));
    devices[0] = &device_1_0;
    *list = devices;
    return 1;
}
void libusb_free_device_list(libusb_device **list, int) { std::free(list); }
// References are not counted. The device is static and is never freed.
libusb_device *libusb_ref_device(libusb_device *device) { return device; }
void libusb_unref_device(libusb_device *) {}
int libusb_get_device_descriptor(libusb_device *, libusb_device_descriptor *descriptor) {
    *descriptor = {LIBUSB_DT_DEVICE_SIZE,
                   LIBUSB_DT_DEVICE,
                   0x0200,
                   0,
                   0,
                   0,
                   64,
                   vendor_id,
                   product_id,
                   chip_release,
                   1,
                   2,
                   0,
                   1};
    return LIBUSB_SUCCESS;
}
// The configuration index is ignored, and every caller gets the one shared configuration.
int libusb_get_config_descriptor(libusb_device *, uint8_t,
                                 libusb_config_descriptor **configuration) {
    *configuration = &configuration_1_0;
    return LIBUSB_SUCCESS;
}
void libusb_free_config_descriptor(libusb_config_descriptor *) {}
uint8_t libusb_get_bus_number(libusb_device *) { return 1; }
uint8_t libusb_get_device_address(libusb_device *) { return 2; }
// The device is on port 1 only. A buffer with no room gives OVERFLOW.
int libusb_get_port_numbers(libusb_device *, uint8_t *ports, int length) {
    if (length < 1)
        return LIBUSB_ERROR_OVERFLOW;
    ports[0] = 1;
    return 1;
}

// The handle is set on success and nulled on any refusal, and the libusb-1.0 code is returned
// either way.
int libusb_open(libusb_device *, libusb_device_handle **handle) {
    const int failed = error_1_0(ask(open_device, {}).status);
    *handle = failed == LIBUSB_SUCCESS ? &handle_1_0 : nullptr;
    return failed;
}
libusb_device_handle *libusb_open_device_with_vid_pid(libusb_context *, uint16_t vendor,
                                                      uint16_t product) {
    libusb_device_handle *handle = nullptr;
    // Any other vendor or product, or a refused open, leaves the handle null.
    if (vendor == vendor_id && product == product_id)
        libusb_open(&device_1_0, &handle);
    return handle;
}
libusb_device *libusb_get_device(libusb_device_handle *) { return &device_1_0; }
// The board's answer to a close is dropped, since the call returns nothing.
void libusb_close(libusb_device_handle *) { ask(close_device, {}); }
int libusb_get_string_descriptor_ascii(libusb_device_handle *, uint8_t index, unsigned char *into,
                                       int length) {
    return copy_string(index, into, length);
}
int libusb_claim_interface(libusb_device_handle *handle, int interface) {
    handle->interface = interface;
    return error_1_0(ask(claim, {static_cast<std::uint8_t>(interface)}).status);
}
int libusb_release_interface(libusb_device_handle *, int interface) {
    return error_1_0(ask(release, {static_cast<std::uint8_t>(interface)}).status);
}
// NOT_FOUND means no kernel driver is attached. The calls after it accept and do nothing.
int libusb_detach_kernel_driver(libusb_device_handle *, int) { return LIBUSB_ERROR_NOT_FOUND; }
int libusb_set_auto_detach_kernel_driver(libusb_device_handle *, int) { return LIBUSB_SUCCESS; }
int libusb_set_configuration(libusb_device_handle *, int) { return LIBUSB_SUCCESS; }
int libusb_get_configuration(libusb_device_handle *, int *configuration) {
    *configuration = 1;
    return LIBUSB_SUCCESS;
}
int libusb_set_interface_alt_setting(libusb_device_handle *, int, int) { return LIBUSB_SUCCESS; }
int libusb_reset_device(libusb_device_handle *) { return LIBUSB_SUCCESS; }

int libusb_control_transfer(libusb_device_handle *, uint8_t request_type, uint8_t request,
                            uint16_t value, uint16_t index, unsigned char *data, uint16_t length,
                            unsigned int) {
    const Answer answer = control(request_type, request, value, index, data, length);
    if (answer.status != Status::done)
        return error_1_0(answer.status);
    // An in transfer returns the byte count the board sent, and an out transfer the full length.
    return (request_type & 0x80) != 0 ? static_cast<int>(answer.data.size()) : length;
}
int libusb_bulk_transfer(libusb_device_handle *, unsigned char endpoint, unsigned char *data,
                         int length, int *transferred, unsigned int) {
    unsigned moved = 0;
    const Status status = bulk(endpoint, data, static_cast<unsigned>(length), moved);
    // transferred may be null. When set, it gets 0 on every failure, because bulk clears moved
    // first.
    if (transferred != nullptr)
        *transferred = static_cast<int>(moved);
    return error_1_0(status);
}

libusb_transfer *libusb_alloc_transfer(int packets) {
    // Room for the isochronous packet descriptors follows the structure. calloc zeroes everything,
    // so flags, buffer and callback start empty.
    return static_cast<libusb_transfer *>(
        std::calloc(1, sizeof(libusb_transfer) + static_cast<std::size_t>(packets) *
                                                     sizeof(libusb_iso_packet_descriptor)));
}
void libusb_free_transfer(libusb_transfer *transfer) {
    // The buffer is freed only when the transfer owns it through LIBUSB_TRANSFER_FREE_BUFFER. A
    // null transfer is allowed.
    if (transfer != nullptr && (transfer->flags & LIBUSB_TRANSFER_FREE_BUFFER) != 0)
        std::free(transfer->buffer);
    std::free(transfer);
}
int libusb_submit_transfer(libusb_transfer *transfer) {
    // Only bulk transfers are carried, and this call finishes them synchronously.
    if (transfer->type != LIBUSB_TRANSFER_TYPE_BULK)
        return LIBUSB_ERROR_NOT_SUPPORTED;
    unsigned moved = 0;
    const Status status =
        bulk(transfer->endpoint, transfer->buffer, static_cast<unsigned>(transfer->length), moved);
    // A board gone fails the submission itself, and that transfer is never queued, so its callback
    // never runs. Other failures are queued with status LIBUSB_TRANSFER_ERROR.
    if (status == Status::gone)
        return LIBUSB_ERROR_NO_DEVICE;
    transfer->actual_length = static_cast<int>(moved);
    transfer->status = status == Status::done ? LIBUSB_TRANSFER_COMPLETED : LIBUSB_TRANSFER_ERROR;
    completed().push_back(transfer);
    return LIBUSB_SUCCESS;
}
int libusb_cancel_transfer(libusb_transfer *) { return LIBUSB_ERROR_NOT_FOUND; } // done already
int libusb_handle_events_timeout_completed(libusb_context *, timeval *, int *) {
    // The queue is swapped out first, so a callback that submits again queues its transfer for the
    // next call, not this loop. The timeout and the completed flag are ignored, and the call
    // returns at once even when nothing waits.
    std::vector<libusb_transfer *> done;
    done.swap(completed());
    for (libusb_transfer *transfer : done) {
        if (transfer->callback != nullptr)
            transfer->callback(transfer);
    }
    return LIBUSB_SUCCESS;
}
int libusb_handle_events_timeout(libusb_context *context, timeval *timeout) {
    return libusb_handle_events_timeout_completed(context, timeout, nullptr);
}

// Names the codes error_1_0 can produce. Any other code, including ones returned directly here,
// reads as LIBUSB_ERROR_OTHER.
const char *libusb_error_name(int code) {
    switch (code) {
    case LIBUSB_SUCCESS:
        return "LIBUSB_SUCCESS";
    case LIBUSB_ERROR_IO:
        return "LIBUSB_ERROR_IO";
    case LIBUSB_ERROR_ACCESS:
        return "LIBUSB_ERROR_ACCESS";
    case LIBUSB_ERROR_NO_DEVICE:
        return "LIBUSB_ERROR_NO_DEVICE";
    case LIBUSB_ERROR_BUSY:
        return "LIBUSB_ERROR_BUSY";
    case LIBUSB_ERROR_PIPE:
        return "LIBUSB_ERROR_PIPE";
    default:
        return "LIBUSB_ERROR_OTHER";
    }
}
// Returns the code's name, not a sentence.
const char *libusb_strerror(int code) { return libusb_error_name(code); }

// Not libusb's: a request that the server answers at once, with no fake board behind it, for
// measuring what a transfer costs through the stand-in itself. 0 where it was answered.
int hexwords_usb_stand_in_echo() { return ask(echo, {}).status == Status::done ? 0 : -1; }

} // extern "C"
