#include "theme_dialog.h"
