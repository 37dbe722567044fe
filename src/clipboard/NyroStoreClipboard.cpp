#include "core/NyroStore.h"

#include "platform/NyroPasteboard.h"

void NyroStore::copyToClipboard(const QString &text)
{
    // Replacing the content clears what was there; the next tick finds the text already listed.
    if (m_platform.pasteboard)
        m_platform.pasteboard->setText(text);
}

void NyroStore::resetClipboard() { setClipboardItems({}); }
