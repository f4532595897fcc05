#include "platform/qt/QtSettingsFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <cstdio>

namespace qtplatform {

namespace {

// Zembrin writes a few short lines; anything far larger is not its file, and
// reading it on every change would hold up the main loop.
constexpr qint64 maxFileBytes = 64 * 1024;

}  // namespace

// The INI text is read and written here rather than by QSettings, whose INI
// format turns "@Variant(…)" and "@ByteArray(…)" into typed values (with
// warnings for types it does not know) and writes unknown ones back as
// "@Invalid()", and which, finding the file changed and unreadable at a write,
// writes only the values changed since. Here a value is the text after '=',
// kept as written and written back unchanged.
std::optional<SettingsFile::Values> SettingsFile::read(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) return Values{};
    if (!info.isFile()) return std::nullopt;  // a directory, a FIFO, a dangling link
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileBytes) return std::nullopt;
    const QByteArray bytes = file.read(maxFileBytes + 1);
    if (bytes.size() > maxFileBytes || bytes.contains('\0')) return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    Values values;
    QString group;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QStringView name = line.sliced(1, line.size() - 2).trimmed();
            group = name == u"General" ? QString() : name.toString() + u'/';
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0) return std::nullopt;
        values.insert(group + line.first(equals).trimmed().toString(), line.sliced(equals + 1).trimmed().toString());
    }
    return values;
}

QByteArray SettingsFile::text(const Values& values) {
    QMap<QString, QByteArray> sections;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(u'/');
        const QString section = slash < 0 ? QStringLiteral("General") : it.key().first(slash);
        const QString key = slash < 0 ? it.key() : it.key().sliced(slash + 1);
        sections[section] += key.toUtf8() + '=' + it.value().toUtf8() + '\n';
    }
    QByteArray out;
    if (sections.contains(QStringLiteral("General"))) out += "[General]\n" + sections.take(QStringLiteral("General"));
    for (auto it = sections.cbegin(); it != sections.cend(); ++it)
        out += (out.isEmpty() ? "" : "\n") + ('[' + it.key().toUtf8() + "]\n") + it.value();
    return out;
}

QString SettingsFile::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/zembrin/zembrin.ini";
}

SettingsFile::SettingsFile(QString path, std::function<void(const QString&)> report)
    : path_(std::move(path)), report_(std::move(report)) {
    if (auto values = read(path_))
        values_ = *values;
    else
        moveAside("the defaults apply");
}

bool SettingsFile::moveAside(const QString& when) {
    const QString aside = path_ + ".corrupt-" + QDateTime::currentDateTime().toString("yyyyMMdd-hhmmss-zzz");
    if (QFile::rename(path_, aside)) {
        movedAside_ = aside;
        say(QString("Zembrin: the settings file %1 could not be read; it was moved to %2 and %3.")
                .arg(path_, aside, when));
        return true;
    }
    say(QString("Zembrin: the settings file %1 could not be read and could not be moved aside; the settings in use "
                "last only until Zembrin quits.")
            .arg(path_));
    writeFailureReported_ = true;
    path_.clear();
    return false;
}

void SettingsFile::say(const QString& message) {
    if (report_)
        report_(message);
    else
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

void SettingsFile::setFallbacks(const std::map<std::string, bool>& fallbacks) {
    for (const auto& [key, value] : fallbacks) fallbacks_[key] = value;
}

std::optional<platform::StoredValue> SettingsFile::storedValue(const std::string& key) {
    const auto found = values_.constFind(QString::fromStdString(key));
    if (found != values_.cend()) {
        // As written: text in double quotes, a list where commas separate items
        // (as Qt's INI writes lists), else text ("true", "0", or "@ByteArray(…)",
        // which is not a number or text Zembrin reads).
        const QString& text = *found;
        if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
            return text.sliced(1, text.size() - 2).toStdString();
        if (text.contains(u',')) {
            std::vector<std::string> items;
            for (const QString& item : text.split(u',')) items.push_back(item.trimmed().toStdString());
            return items;
        }
        return text.toStdString();
    }
    auto it = fallbacks_.find(key);
    if (it != fallbacks_.end()) return it->second;
    return std::nullopt;
}

void SettingsFile::storeBool(const std::string& key, bool value) {
    write(QString::fromStdString(key), value ? QStringLiteral("true") : QStringLiteral("false"));
}

void SettingsFile::storeText(const std::string& key, const std::string& value) {
    write(QString::fromStdString(key), QString::fromStdString(value));
}

void SettingsFile::write(const QString& key, const QString& text) {
    values_.insert(key, text);
    if (path_.isEmpty()) return;
    // What is on disk now wins: another program or the user may have changed it since. A value it
    // lacks that this run knows is kept, so a file emptied or cut short loses nothing.
    if (auto onDisk = read(path_)) {
        for (auto it = values_.cbegin(); it != values_.cend(); ++it)
            if (!onDisk->contains(it.key())) onDisk->insert(it.key(), it.value());
        onDisk->insert(key, text);
        values_ = *onDisk;
    } else if (!moveAside("the settings in use are written anew")) {
        return;
    }
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSaveFile file(path_);
    const QByteArray bytes = SettingsFile::text(values_);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (written) {
        writeFailureReported_ = false;
        return;
    }
    if (!writeFailureReported_) {
        writeFailureReported_ = true;
        say(QString("Zembrin: could not write the settings file %1 (%2); changes last only until Zembrin quits.")
                .arg(path_, file.errorString()));
    }
}

}  // namespace qtplatform
