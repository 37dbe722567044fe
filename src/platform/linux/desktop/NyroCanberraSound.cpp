#include "platform/linux/desktop/NyroCanberraSound.h"

#include <QLibrary>
#include <canberra.h>

NyroCanberraSound::~NyroCanberraSound()
{
    if (m_context)
        m_destroy(m_context);
}

void NyroCanberraSound::playAlert()
{
    if (!m_tried) {
        m_tried = true;
        // Kept loaded for the life of the process: its context and sound threads live in it.
        QLibrary library(QStringLiteral("canberra"), 0);
        library.setLoadHints(QLibrary::PreventUnloadHint);
        const auto create = reinterpret_cast<int (*)(ca_context **)>(library.resolve("ca_context_create"));
        m_play = reinterpret_cast<int (*)(ca_context *, unsigned, ...)>(library.resolve("ca_context_play"));
        m_destroy = reinterpret_cast<int (*)(ca_context *)>(library.resolve("ca_context_destroy"));
        // Without the library or a context there is no sound; an alert nobody can hear is not worth a message.
        if (!create || !m_play || !m_destroy || create(&m_context) != CA_SUCCESS)
            m_context = nullptr;
    }
    if (!m_context)
        return;
    // Without a sound device this fails, as quietly.
    m_play(m_context, 0, CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION, "Focus period finished", nullptr);
}
