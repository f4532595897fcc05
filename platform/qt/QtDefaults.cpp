#include "platform/qt/QtDefaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <cstdio>

namespace qtplatform {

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
    settings_ = path_.isEmpty() ? nullptr : std::make_unique<QSettings>(path_, QSettings::IniFormat);
    if (settings_ && settings_->status() != QSettings::NoError) {
        say(QString("Zembrin: the settings file %1 could not be read; the defaults apply.").arg(path_));
        settings_->clear();
    }
}

bool Defaults::looksValid(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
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
            switch (value.typeId()) {
                case QMetaType::Bool: return value.toBool();
                case QMetaType::Int:
                case QMetaType::LongLong: return static_cast<int64_t>(value.toLongLong());
                case QMetaType::Double: return value.toDouble();
                case QMetaType::QStringList: {
                    std::vector<std::string> items;
                    for (const QString& item : value.toStringList()) items.push_back(item.toStdString());
                    return items;
                }
                default: return value.toString().toStdString();  // INI hands back text: "true", "false", "1"
            }
        }
    }
    auto it = registered_.find(key);
    if (it != registered_.end()) return it->second;
    return std::nullopt;
}

void Defaults::setBool(bool value, const std::string& key) {
    if (!settings_) return;
    settings_->setValue(QString::fromStdString(key), value);
    settings_->sync();
    if (settings_->status() != QSettings::NoError && !writeFailureReported_) {
        writeFailureReported_ = true;
        say(QString("Zembrin: could not write the settings file %1; changes last only until Zembrin quits.")
                .arg(path_));
    }
}

}  // namespace qtplatform
