#pragma once

#include <QString>
#include <optional>

// Starting Nyro when the user logs in.
class NyroLoginItem {
public:
    virtual ~NyroLoginItem() = default;
    virtual bool isEnabled() const = 0;
    // Registers or unregisters; returns a readable reason on failure.
    virtual std::optional<QString> setEnabled(bool enabled) = 0;
};
