// The defaults store on QSettings: an INI file under the XDG config directory
// ($XDG_CONFIG_HOME/zembrin/zembrin.ini), written atomically at every change.
// A file that cannot be read as settings is moved aside (nothing in it is lost),
// the defaults apply, and one message says where it went.
#pragma once

#include <QSettings>
#include <QString>
#include <functional>
#include <memory>

#include "platform/Platform.h"

namespace qtplatform {

class Defaults final : public platform::DefaultsStore {
public:
    /// The INI file of the current user.
    static QString defaultPath();
    /// report receives each message for the user (one line, no newline).
    explicit Defaults(QString path = defaultPath(), std::function<void(const QString&)> report = {});

    void registerDefaults(const std::map<std::string, bool>& defaults) override;
    std::optional<platform::StoredValue> objectForKey(const std::string& key) override;
    void setBool(bool value, const std::string& key) override;
    void setString(const std::string& value, const std::string& key) override;

    /// Where a corrupt file was moved, if one was.
    const QString& movedAside() const { return movedAside_; }

private:
    /// Whether the file reads as INI text: UTF-8, every line blank, a comment, a [section] or key=value.
    static bool looksValid(const QString& path);
    /// Stores one value at once; a failed write is reported once.
    void write(const QString& key, const QVariant& value);
    void say(const QString& message);

    QString path_;
    std::function<void(const QString&)> report_;
    std::unique_ptr<QSettings> settings_;
    std::map<std::string, bool> registered_;
    QString movedAside_;
    bool writeFailureReported_ = false;
};

}  // namespace qtplatform
