// The settings store: an INI file under the XDG config directory
// ($XDG_CONFIG_HOME/zembrin/zembrin.ini), written atomically at every change.
// Every write starts from the file as it is on disk, so what another program or
// the user put there meanwhile is kept. A file that cannot be read as settings,
// at start or at a write, is moved aside (nothing in it is lost), and one
// message says where it went.
#pragma once

#include <QMap>
#include <QString>
#include <functional>
#include <optional>

#include "platform/Platform.h"

namespace qtplatform {

class SettingsFile final : public platform::SettingsStore {
public:
    /// The INI file of the current user.
    static QString defaultPath();
    /// report receives each message for the user (one line, no newline).
    explicit SettingsFile(QString path = defaultPath(), std::function<void(const QString&)> report = {});

    void setFallbacks(const std::map<std::string, bool>& fallbacks) override;
    std::optional<platform::StoredValue> storedValue(const std::string& key) override;
    void storeBool(const std::string& key, bool value) override;
    void storeText(const std::string& key, const std::string& value) override;

    /// Where a corrupt file was last moved, if one was.
    const QString& movedAside() const { return movedAside_; }

    /// "key" or "section/key" → the text after '=', as written.
    using Values = QMap<QString, QString>;
    /// The file's values; nothing when it is not a settings file (missing counts as empty).
    static std::optional<Values> read(const QString& path);
    /// The values as INI text: keys without a section under [General], the others under theirs.
    static QByteArray text(const Values& values);

private:
    /// Stores one value: reads the file again, sets the value, writes it all back.
    void write(const QString& key, const QString& text);
    /// Moves an unreadable file aside; false (and the store stops writing) when it cannot be moved.
    bool moveAside(const QString& when);
    void say(const QString& message);

    QString path_;
    std::function<void(const QString&)> report_;
    Values values_;
    std::map<std::string, bool> fallbacks_;
    QString movedAside_;
    bool writeFailureReported_ = false;
};

}  // namespace qtplatform
