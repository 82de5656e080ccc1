#include "settings_backup_reminder.h"
