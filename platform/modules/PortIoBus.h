/* The connection between the port-I/O library and the machine it drives:
   the library exports an attach entry with this name, and the module loader
   hands it the process's port bus when it loads the library (the role the
   library's kernel driver plays on the system it was made for). Plain C so
   that the library needs nothing else of ours. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct QmvPortIoBus {
    void* context;
    uint8_t (*readPort)(void* context, uint16_t port);
    void (*writePort)(void* context, uint16_t port, uint8_t value);
    /* Nonzero when the 32-bit word at the physical address could be read. */
    int (*readPhysical)(void* context, uint32_t address, uint32_t* value);
};

typedef void (*QmvPortIoAttachFn)(const struct QmvPortIoBus* bus);

#define QMV_PORTIO_ATTACH_EXPORT "QmvPortIoAttach"

#ifdef __cplusplus
}
#endif
