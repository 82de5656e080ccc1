#include "cloud_connect_dialog.h"
