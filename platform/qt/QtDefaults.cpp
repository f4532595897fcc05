#include "platform/qt/QtDefaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <cstdio>

namespace qtplatform {

namespace {

// Zembrin writes five short lines; anything far larger is not its file, and
// reading it on every change would hold up the main loop.
constexpr qint64 maxFileBytes = 64 * 1024;

// The INI file is read and written here rather than by Qt's INI format, which
// turns "@Variant(…)" and "@ByteArray(…)" into typed values (with warnings for
// types it does not know) and writes unknown ones back as "@Invalid()". Here a
// value is the text after '=', kept as written and written back unchanged.
bool readIni(QIODevice& device, QSettings::SettingsMap& map) {
    QString group;
    const QString text = QString::fromUtf8(device.readAll());
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QStringView name = line.sliced(1, line.size() - 2).trimmed();
            group = name == u"General" ? QString() : name.toString() + u'/';
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0) return false;
        map.insert(group + line.first(equals).trimmed().toString(), line.sliced(equals + 1).trimmed().toString());
    }
    return true;
}

QByteArray iniText(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? "true" : "false";
    return value.toString().toUtf8();
}

// Keys without a group under [General], as Qt writes them; "group/key" under [group].
bool writeIni(QIODevice& device, const QSettings::SettingsMap& map) {
    QMap<QString, QByteArray> sections;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(u'/');
        const QString section = slash < 0 ? QStringLiteral("General") : it.key().first(slash);
        const QString key = slash < 0 ? it.key() : it.key().sliced(slash + 1);
        sections[section] += key.toUtf8() + '=' + iniText(it.value()) + '\n';
    }
    QByteArray out;
    if (sections.contains(QStringLiteral("General"))) out += "[General]\n" + sections.take(QStringLiteral("General"));
    for (auto it = sections.cbegin(); it != sections.cend(); ++it)
        out += (out.isEmpty() ? "" : "\n") + ('[' + it.key().toUtf8() + "]\n") + it.value();
    return device.write(out) == out.size();
}

QSettings::Format iniFormat() {
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("ini"), readIni, writeIni);
    return format;
}

}  // namespace

QString Defaults::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/zembrin/zembrin.ini";
}

Defaults::Defaults(QString path, std::function<void(const QString&)> report)
    : path_(std::move(path)), report_(std::move(report)) {
    if (QFileInfo::exists(path_) && !looksValid(path_)) {
        const QString aside = path_ + ".corrupt-" + QDateTime::currentDateTime().toString("yyyyMMdd-hhmmss");
        if (QFile::rename(path_, aside)) {
            movedAside_ = aside;
            say(QString("Zembrin: the settings file %1 could not be read; it was moved to %2 and the defaults apply.")
                    .arg(path_, aside));
        } else {
            say(QString("Zembrin: the settings file %1 could not be read and could not be moved aside; the defaults "
                        "apply for this run and changes will not be saved.")
                    .arg(path_));
            writeFailureReported_ = true;
            path_.clear();
        }
    }
    settings_ = path_.isEmpty() ? nullptr : std::make_unique<QSettings>(path_, iniFormat());
    if (settings_ && settings_->status() != QSettings::NoError) {
        say(QString("Zembrin: the settings file %1 could not be read; the defaults apply.").arg(path_));
        settings_->clear();
    }
}

bool Defaults::looksValid(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileBytes) return false;
    const QByteArray bytes = file.readAll();
    if (bytes.contains('\0')) return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) return false;
    for (QString line : text.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) continue;
        if (line.startsWith('[') && line.endsWith(']')) continue;
        if (line.indexOf('=') > 0) continue;
        return false;
    }
    return true;
}

void Defaults::say(const QString& message) {
    if (report_)
        report_(message);
    else
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

void Defaults::registerDefaults(const std::map<std::string, bool>& defaults) {
    for (const auto& [key, value] : defaults) registered_[key] = value;
}

std::optional<platform::StoredValue> Defaults::objectForKey(const std::string& key) {
    if (settings_) {
        const QString name = QString::fromStdString(key);
        if (settings_->contains(name)) {
            const QVariant value = settings_->value(name);
            if (value.typeId() == QMetaType::Bool) return value.toBool();  // set in this run
            // As written: text in double quotes, a list where commas separate
            // items (as Qt's INI writes lists), else text ("true", "0", or
            // "@ByteArray(…)", which is not a number or text Zembrin reads).
            const QString text = value.toString();
            if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
                return text.sliced(1, text.size() - 2).toStdString();
            if (text.contains(u',')) {
                std::vector<std::string> items;
                for (const QString& item : text.split(u',')) items.push_back(item.trimmed().toStdString());
                return items;
            }
            return text.toStdString();
        }
    }
    auto it = registered_.find(key);
    if (it != registered_.end()) return it->second;
    return std::nullopt;
}

void Defaults::setBool(bool value, const std::string& key) { write(QString::fromStdString(key), value); }

void Defaults::setString(const std::string& value, const std::string& key) {
    write(QString::fromStdString(key), QString::fromStdString(value));
}

void Defaults::write(const QString& key, const QVariant& value) {
    if (!settings_) return;
    settings_->setValue(key, value);
    settings_->sync();
    if (settings_->status() != QSettings::NoError && !writeFailureReported_) {
        writeFailureReported_ = true;
        say(QString("Zembrin: could not write the settings file %1; changes last only until Zembrin quits.")
                .arg(path_));
    }
}

}  // namespace qtplatform
