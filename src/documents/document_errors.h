#pragma once

#include "domain/errors.h"

namespace kalinor {

// A template or document problem the user must see: a file that is not a Word document, a
// refused library operation, unknown variables. The message is shown as it stands.
class DocumentTemplateException : public Error
{
public:
    using Error::Error;
};

// A Word part that is not well-formed XML. The message is the parser's own, with its position.
class WordXmlException : public Error
{
public:
    using Error::Error;
};

} // namespace kalinor
