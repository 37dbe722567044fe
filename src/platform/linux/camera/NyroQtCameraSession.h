#pragma once

#include "platform/NyroCameraDevices.h"

// Cameras through Qt Multimedia, in a library of their own (plugins/libnyro-camera.so) that the program
// loads the first time a camera is asked for: Qt Multimedia and the sound and codec libraries beneath it
// then stay out of every run that never shows the Mirror tab. Only these two functions are exported.
#define NYRO_CAMERA_EXPORT __attribute__((visibility("default")))

extern "C" {
// Whether the machine has a default video input; any thread.
NYRO_CAMERA_EXPORT bool nyroCameraHasDefaultDevice();
// A new session on the default camera, owned by the caller; on the camera worker's thread.
NYRO_CAMERA_EXPORT NyroCameraSession *nyroCameraMakeSession();
}
