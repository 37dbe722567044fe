#pragma once

#include "core/NyroLanguage.h"

#include <QString>

// Text a widget draws: user data as it is, or a fixed text's key looked up in the current language
// each time it is shown. The setters answer whether anything changed.
struct NyroShownText {
    QString text;
    bool isKey = false;

    bool set(const QString &value, bool key)
    {
        if (isKey == key && text == value)
            return false;
        text = value;
        isKey = key;
        return true;
    }

    QString shown() const { return isKey ? NyroLanguage::text(text) : text; }
};
