// The user's profile files: $XDG_CONFIG_HOME/zembrin/profiles/NAME.conf, one
// per profile. Only read, never written, moved or deleted.
#pragma once

#include <QString>

#include "platform/Platform.h"

namespace qtplatform {

class ProfileFolder final : public platform::ProfileFiles {
public:
    /// The folder of the current user.
    static QString defaultPath();
    /// The file name's ending after the profile's name.
    static constexpr const char* extension = ".conf";

    explicit ProfileFolder(QString folder = defaultPath());

    std::string pathOf(const std::string& name) override;
    std::vector<std::string> names() override;
    std::optional<platform::FileStamp> stamp(const std::string& name) override;
    platform::FileRead read(const std::string& name, std::size_t limit) override;

private:
    QString folder_;
};

}  // namespace qtplatform
