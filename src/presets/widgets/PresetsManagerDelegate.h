#pragma once

namespace quillon {

// Told when the presets manager's window has closed.
class PresetsManagerDelegate
{
public:
    virtual ~PresetsManagerDelegate() = default;

    virtual void didClosePresetsManager() = 0;
};

} // namespace quillon
