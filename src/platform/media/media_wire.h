#pragma once

// What the app and its video player process (velmorant-media) say to each other, shared by both sides so
// that they cannot drift apart. Header only: the player process links none of the app's libraries.
//
// The app writes commands to the process's standard input, one line each: `<player> <seq> <verb> [args]`.
// Every command carries the next number of its player's sequence; a command `source` starts a new item,
// whose number is the `<seq>` of that command.
//
// The process answers on its standard output, one line each: `sound <0|1>` once, first; then per player
// `<player> <seq> <item> <verb> [args]`, where `<seq>` is the last command of that player it had carried out
// and `<item>` the item the line is about. A `frame` line is followed by the picture's bytes.
//
// Lines about the playing state count only when they answer the player's latest command (`<seq>`), so a
// report overtaken by a newer command never undoes it; lines about an item (its length, its pictures)
// count while that item is the current one.

#include "media_player.h"

#include <QRect>
#include <QSize>
#include <QSizeF>

namespace velmorant::platform::MediaWire {

/// The program's argument once a process of the run has found no sound output: the notice Qt Multimedia
/// prints in every process that finds no sound server has been said, and the process keeps it to itself.
inline constexpr char NoSoundOutputToldArgument[] = "--no-sound-output-told";

// Commands.
inline constexpr char Open[] = "open";
inline constexpr char Close[] = "close";
/// `source <address, percent-encoded; "-" for none>`
inline constexpr char Source[] = "source";
inline constexpr char Play[] = "play";
inline constexpr char Pause[] = "pause";
/// `seek <milliseconds>`
inline constexpr char Seek[] = "seek";
/// `mute <0|1>`
inline constexpr char Mute[] = "mute";
/// `view <width> <height> <gravity>`: the view's size in pixels, and how the picture sits in it
/// (0 whole, 1 filling).
inline constexpr char View[] = "view";

// Answers.
inline constexpr char Sound[] = "sound";
/// `state <paused|waiting|playing> <position ms> <duration ms, 0 while unknown>`
inline constexpr char State[] = "state";
/// `end <position ms> <duration ms>`: the item played to its end and the player paused there.
inline constexpr char End[] = "end";
/// `frame <width> <height> <frame width> <frame height> <bytes>`, then the picture's bytes: 32-bit pixels
/// (QImage::Format_RGB32), rows without padding, drawn for a frame of the given size.
inline constexpr char Frame[] = "frame";
/// `clear`: the player stopped; its picture goes.
inline constexpr char Clear[] = "clear";
/// `error <text>`: the item cannot be played.
inline constexpr char Error[] = "error";

inline constexpr char Paused[] = "paused";
inline constexpr char Waiting[] = "waiting";
inline constexpr char Playing[] = "playing";

/// The largest picture the process hands over, in bytes: a view of 4096 x 4096 pixels.
inline constexpr qint64 MaxPictureBytes = qint64(4096) * 4096 * 4;

/// Where a frame of `frameSize` sits in a view of `viewSize` (both in the same units): centred, whole or
/// filling the view as the gravity says.
inline QRect pictureRect(QSize viewSize, QSize frameSize, MediaPlayer::VideoGravity gravity)
{
    if (frameSize.isEmpty() || viewSize.isEmpty())
        return {};
    const QSizeF size = QSizeF(frameSize).scaled(QSizeF(viewSize), gravity == MediaPlayer::VideoGravity::resizeAspectFill
                                                                        ? Qt::KeepAspectRatioByExpanding
                                                                        : Qt::KeepAspectRatio);
    QRectF rect(QPointF(0, 0), size);
    rect.moveCenter(QRectF(QPointF(0, 0), QSizeF(viewSize)).center());
    return rect.toRect();
}

} // namespace velmorant::platform::MediaWire
