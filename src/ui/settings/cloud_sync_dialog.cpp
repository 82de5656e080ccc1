#include "cloud_sync_dialog.h"
