#include "backup_list_dialog.h"
