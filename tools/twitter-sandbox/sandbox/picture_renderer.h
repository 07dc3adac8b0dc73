#pragma once

#include <QByteArray>
#include <QHash>

namespace velmorant::sandbox {

/// Generated JPEG pictures: a colour field with bands, the colours chosen by a key, so every user and
/// every medium has its own picture at any size. Recently made pictures are kept.
class PictureRenderer
{
public:
    QByteArray jpeg(quint64 key, int width, int height);

private:
    QHash<QString, QByteArray> m_cache;
};

} // namespace velmorant::sandbox
