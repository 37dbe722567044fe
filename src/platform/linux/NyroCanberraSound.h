/*
 * Plays an alert through a sound context that the object owns.
 */
#pragma once

#include "platform/NyroSound.h"

struct ca_context;

// The freedesktop sound theme's "bell" through libcanberra.
class NyroCanberraSound : public NyroSound {
public:
    NyroCanberraSound() = default;
    ~NyroCanberraSound() override;
    // A copy would destroy the same context a second time.
    NyroCanberraSound(const NyroCanberraSound &) = delete;
    NyroCanberraSound &operator=(const NyroCanberraSound &) = delete;

    void playAlert() override;

private:
    ca_context *m_context = nullptr;
};
