#pragma once

#include <QCoro/QCoroTask>

class QWidget;

namespace kalinor {

// What the person chose in a dialog that offers a backup or a restore on its way out.
enum class InfoDialogChoice { close, createBackup, chooseBackup };

// "Где хранятся данные": where the database lives and why a JSON backup matters; "Понятно"
// closes, "Создать бэкап" closes with createBackup.
// Object names: "data-storage-dialog", "data-storage-close", "data-storage-backup".
QCoro::Task<InfoDialogChoice> showDataStorageDialog(QWidget *parent);

// "Политика конфиденциальности": the policy in a scrolling body; "Закрыть".
// Object names: "privacy-dialog", "privacy-close".
QCoro::Task<> showPrivacyDialog(QWidget *parent);

// "Переход на Kalinor 2.0": how to move the data to the new version; "Закрыть", "Восстановить"
// (chooseBackup) and "Создать бэкап" (createBackup).
// Object names: "migration-dialog", "migration-close", "migration-restore", "migration-backup".
QCoro::Task<InfoDialogChoice> showMigrationDialog(QWidget *parent);

} // namespace kalinor
