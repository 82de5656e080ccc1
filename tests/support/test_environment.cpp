/*
 * Sets TZ to Europe/Moscow only when the runner gave none, then makes the C library reread it.
 */
#include "test_environment.h"

#include <cstdlib>
#include <ctime>

namespace kalinor::test {

void pinTestTimeZone()
{
    if (!std::getenv("TZ"))
        setenv("TZ", "Europe/Moscow", 1);
    tzset();
}

} // namespace kalinor::test
