#pragma once

#include "server/uStorageConfig.h"

#include <QHostAddress>
#include <QString>

// The configuration of a group server (RotaplannerDB --config FILE): an INI-like text file,
//
//   [storage]
//   driver = postgresql            ; or sqlite
//   host = 127.0.0.1               ; postgresql
//   port = 5432
//   database = rotaplanner
//   user = rotaplanner
//   password_file = db-password    ; the database password, first line
//   options = sslmode=verify-full  ; libpq connection options
//   folder = /var/lib/rotaplanner  ; sqlite
//
//   [server]
//   address = 0.0.0.0              ; anything but loopback needs the certificate and key
//   port = 14890
//   certificate = server.crt       ; PEM
//   key = server.key               ; PEM, without a pass phrase
//   accounts = accounts            ; written by RotaplannerDB --config FILE --add-user NAME
//
// Relative paths are taken from the configuration file's folder. Lines starting with '#' or
// ';' are comments.
struct TServerConfig
{
    TStorageDriver Driver = TStorageDriver::PostgreSQL;
    QString DbFolder;
    TPostgresConnection Postgres;
    QHostAddress Address = QHostAddress(QHostAddress::LocalHost);
    quint16 Port = 14890;
    QString Certificate;
    QString Key;
    QString AccountsFile;

    bool Tls() const { return !Certificate.isEmpty(); }
};

// Throws EStorageError naming the file, the line or key and the reason.
TServerConfig ReadServerConfig(const QString &File);
