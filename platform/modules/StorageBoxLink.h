/* The connection between the storage box's SDK library and the box it
   talks to: the library exports an attach entry with this name, and the
   module loader hands it the process's box link when it loads the library
   (the role the box's USB connection plays on the system the library was
   made for). Plain C so that the library needs nothing else of ours. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What a text query asks for. */
enum QmvBoxText {
    QMV_BOX_DRIVE_STATUS = 0,
    QMV_BOX_DRIVE_SERIAL = 1,
    QMV_BOX_DRIVE_EXPECTED_SERIAL = 2,
    QMV_BOX_DRIVE_CAPACITY = 3,
    QMV_BOX_DRIVE_USAGE = 4,
    QMV_BOX_VOLUME_POLICY = 5,
    QMV_BOX_VOLUME_CAPACITY = 6,
    QMV_BOX_SERIAL = 7
};

struct QmvStorageBoxLink {
    void* context;
    /* 0 when the box's software is ready, anything else when not yet. */
    int32_t (*open)(void* context);
    void (*close)(void* context);
    /* Nonzero with the handle when a box is attached. */
    int (*firstBox)(void* context, uint32_t* box);
    /* Nonzero with the count when the box answers. */
    int (*volumeCount)(void* context, uint32_t box, uint32_t* count);
    /* The text's length (at most size bytes are written, no terminating
       NUL), or -1 when the box has no such text. */
    int32_t (*text)(void* context, uint32_t box, int what, uint32_t index, uint32_t extra,
                    char* out, uint32_t size);
};

typedef void (*QmvStorageBoxAttachFn)(const struct QmvStorageBoxLink* link);

#define QMV_STORAGE_BOX_ATTACH_EXPORT "QmvStorageBoxAttach"

#ifdef __cplusplus
}
#endif
