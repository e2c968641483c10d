#pragma once

#include <QEvent>

namespace pelmora {

// Sent from an audio thread to the media layer that plays when the piece
// reaches its end; generation tells which play it belongs to.
class EndOfPieceEvent : public QEvent {
public:
    static Type EventType()
    {
        static const auto type = static_cast<Type>(registerEventType());
        return type;
    }
    explicit EndOfPieceEvent(int generation) : QEvent(EventType()), generation(generation) {}
    int generation;
};

} // namespace pelmora
