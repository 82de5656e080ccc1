#include "settings_info_dialogs.h"
