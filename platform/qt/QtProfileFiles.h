// The user's profile files: $XDG_CONFIG_HOME/zembrin/profiles/NAME.conf, one
// per profile. Read, and written only whole (a new file renamed over the old
// one); never moved or deleted otherwise.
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
    std::optional<std::string> write(const std::string& name, const std::string& bytes) override;

private:
    QString folder_;
};

}  // namespace qtplatform
