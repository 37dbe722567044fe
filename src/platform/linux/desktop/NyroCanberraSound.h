#pragma once

#include "platform/NyroSound.h"

struct ca_context;

// The freedesktop sound theme's "bell" through libcanberra, loaded at the first alert: most runs never
// finish a focus period, and the library brings a sound database and Vorbis decoding with it.
class NyroCanberraSound : public NyroSound {
public:
    NyroCanberraSound() = default;
    ~NyroCanberraSound() override;
    NyroCanberraSound(const NyroCanberraSound &) = delete;
    NyroCanberraSound &operator=(const NyroCanberraSound &) = delete;

    void playAlert() override;

    // Whether libcanberra has been looked for; nothing looks before the first alert.
    bool libraryLoaded() const { return m_tried; }

private:
    bool m_tried = false;
    int (*m_play)(ca_context *, unsigned, ...) = nullptr;
    int (*m_destroy)(ca_context *) = nullptr;
    ca_context *m_context = nullptr;
};
