#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Small secrets of the signed-in user kept in the desktop's Secret Service
// (GNOME Keyring, KWallet...), one item per account attribute under one
// service attribute. There is deliberately no fallback: when no Secret Service
// answers, storing fails with `unavailable` and reading finds nothing.
class SecretStore {
public:
    enum class Status { success, unavailable, failed };

    struct Outcome {
        Status status = Status::success;
        int code = 0; // the Secret Service's error code when it failed
        QString message;

        bool succeeded() const { return status == Status::success; }
    };

    explicit SecretStore(QString service);

    // The service attribute of the application's account items.
    static QString applicationService();

    const QString &service() const { return service_; }

    // Adds the item, or replaces the data of the one that exists.
    Outcome store(const QByteArray &data, const QString &account) const;
    // The item's data; any failure on the way reads as no item.
    std::optional<QByteArray> read(const QString &account) const;
    // Deletes the item if there is one.
    Outcome remove(const QString &account) const;

private:
    QString service_;
};
