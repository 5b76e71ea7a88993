#pragma once

#include <QByteArray>

#include <functional>

namespace quillon::filesadder {

// Called on the listing thread each time a folder has been opened to be
// listed, with its path; tests count the listings and act at one of them.
// An empty function removes the hook.
using FolderOpenedHook = std::function<void(const QByteArray &folder)>;
void setFolderOpenedHookForTesting(FolderOpenedHook hook);

} // namespace quillon::filesadder
