#include "settings_links.h"
