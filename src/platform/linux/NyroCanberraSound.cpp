#include "platform/linux/NyroCanberraSound.h"

#include <canberra.h>

NyroCanberraSound::~NyroCanberraSound()
{
    if (m_context)
        ca_context_destroy(m_context);
}

void NyroCanberraSound::playAlert()
{
    // Created on first use: most runs never finish a focus period, and opening a sound device costs.
    if (!m_context && ca_context_create(&m_context) != CA_SUCCESS) {
        m_context = nullptr;
        return;
    }
    // Without a sound device this fails; an alert nobody can hear is not worth a message.
    ca_context_play(m_context, 0, CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION, "Focus period finished",
                    nullptr);
}
