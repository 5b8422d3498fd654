#pragma once

#include "scoped_env.hpp"
#include "temp_dir.hpp"

#include <filesystem>
#include <string>

namespace velmar::testing {

// A private home for the application-data store: XDG_DATA_HOME and HOME point into a
// temporary folder, and the session bus address points at nothing, so the settings
// key goes to the key file and never to the developer's own Secret Service.
class StoreSandbox {
public:
    StoreSandbox()
    {
        std::filesystem::create_directories(m_root.path() / "home");
        std::filesystem::create_directories(m_root.path() / "run");
        m_env.set("HOME", m_root / "home");
        m_env.set("XDG_DATA_HOME", m_root / "data");
        m_env.set("XDG_RUNTIME_DIR", m_root / "run");
        m_env.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (m_root / "no-bus"));
    }

    std::filesystem::path const& root() const { return m_root.path(); }
    std::filesystem::path app_folder() const { return m_root.path() / "data" / "app.velmar.desktop"; }
    std::string file(std::string const& name) const { return (app_folder() / name).string(); }

    ScopedEnv& env() { return m_env; }

private:
    TempDir m_root;
    ScopedEnv m_env;
};

}
