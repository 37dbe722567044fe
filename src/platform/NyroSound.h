#pragma once

class NyroSound {
public:
    virtual ~NyroSound() = default;
    // The desktop's alert sound, once; silently nothing without a sound device.
    virtual void playAlert() = 0;
};
