#include "compact_lesson_tile.h"

namespace kalinor {

// Being built: the class's parts come next.
struct CompactLessonTile::Parts
{
};

CompactLessonTile::CompactLessonTile(QWidget *parent)
    : QWidget(parent)
    , m_parts(std::make_unique<Parts>())
{
}

CompactLessonTile::~CompactLessonTile() = default;

} // namespace kalinor
