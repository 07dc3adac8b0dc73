#include "pipeline_limits.h"

#include <cstring>
#include <gst/gst.h>

namespace velmorant::platform {

namespace {

constexpr int DecoderThreads = 1;
/// How many decoded frames Qt's player keeps ahead of the picture. Its queue holds up to a second of
/// them by default (10 MB, some seven 720 x 1280 frames); a decoder several times faster than the clip
/// plays needs few.
constexpr int DecodedFramesAhead = 3;

/// Runs for every element added to any bin, on the thread that adds it, before the element starts.
gboolean configureAddedElement(GSignalInvocationHint *, guint count, const GValue *values, gpointer)
{
    // The signal's values: the bin, then the element added to it.
    if (count < 2 || !G_VALUE_HOLDS(&values[1], GST_TYPE_ELEMENT))
        return TRUE;
    auto *element = GST_ELEMENT(g_value_get_object(&values[1]));
    GstElementFactory *factory = element ? gst_element_get_factory(element) : nullptr;
    const gchar *name = factory ? gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)) : nullptr;
    if (name && std::strncmp(name, "avdec_", 6) == 0
        && g_object_class_find_property(G_OBJECT_GET_CLASS(element), "max-threads"))
        g_object_set(element, "max-threads", DecoderThreads, nullptr);
    if (name && std::strcmp(name, "queue") == 0 && std::strcmp(GST_OBJECT_NAME(element), "videoQueue") == 0)
        g_object_set(element, "max-size-buffers", guint(DecodedFramesAhead), "max-size-bytes", guint(0),
                     "max-size-time", guint64(0), nullptr);
    // Stay for the next emission.
    return TRUE;
}

} // namespace

void limitPipelineMemory()
{
    [[maybe_unused]] static const bool installed = [] {
        gst_init(nullptr, nullptr);
        // The class must exist for its signal to be found; it stays for the process, as GStreamer's do.
        g_type_class_ref(GST_TYPE_BIN);
        const guint signal = g_signal_lookup("element-added", GST_TYPE_BIN);
        if (signal != 0)
            g_signal_add_emission_hook(signal, 0, configureAddedElement, nullptr, nullptr);
        return signal != 0;
    }();
}

} // namespace velmorant::platform
