#pragma once

#include "domain/tutor_models.h"

#include <QList>

namespace kalinor {

// The six message templates every database starts with, in seeding order.
const QList<MessageTemplate> &defaultMessageTemplates();

} // namespace kalinor
