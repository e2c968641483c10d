/*
 * Keeps a copy of the fields and view last handed over, and submits a save to the writer when new
 * ones differ from it. Loaded fills that copy; after that only ModeChosen lets a new colorCount
 * in, and other saves have theirs replaced by the kept one. Once SaveAtClose has run, nothing more
 * is submitted until Loaded is called again.
 */
#include "StoredValues.h"

namespace pelmora {

void StoredValues::Loaded(const StoredFields& fields, const settings::ViewOptions& view)
{
    fields_ = fields;
    view_ = view;
    closed_ = false; // a window opened again over the same values
}

StoredFields StoredValues::WithChosenMode(StoredFields fields) const
{
    fields.colorCount = fields_.colorCount;
    return fields;
}

void StoredValues::ModeChosen(const StoredFields& fields, const settings::ViewOptions& view)
{
    if (closed_ || fields.colorCount == fields_.colorCount) {
        SaveIfChanged(fields, view);
        return;
    }
    // Must be set before SaveNow, whose WithChosenMode would otherwise put the old colorCount
    // back.
    fields_.colorCount = fields.colorCount;
    SaveNow(fields, view);
}

void StoredValues::SaveIfChanged(const StoredFields& fields, const settings::ViewOptions& view)
{
    if (closed_ || (WithChosenMode(fields) == fields_ && view == view_))
        return;
    SaveNow(fields, view);
}

void StoredValues::SaveNow(const StoredFields& fields, const settings::ViewOptions& view,
                           std::chrono::milliseconds lockWait)
{
    if (closed_)
        return;
    fields_ = WithChosenMode(fields);
    view_ = view;
    writer_.Submit({fields_, view, lockWait});
}

void StoredValues::SaveAtClose(const StoredFields& fields, const settings::ViewOptions& view)
{
    // Save first, then set the flag: SaveNow returns at once when closed_ is true.
    SaveNow(fields, view, settings::CloseLockWait);
    closed_ = true;
}

settings::WindowShape StoredValues::ShapeToKeep(bool fullScreen, bool chosen, bool maximized) const
{
    if (fullScreen)
        return chosen ? settings::WindowShape::FullScreen : view_.window;
    return maximized ? settings::WindowShape::Maximized : settings::WindowShape::Normal;
}

} // namespace pelmora
