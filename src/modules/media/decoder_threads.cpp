#include "decoder_threads.h"

#include <cstring>
#include <gst/gst.h>

namespace velmorant::platform {

namespace {

constexpr int DecoderThreads = 1;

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
    // Stay for the next emission.
    return TRUE;
}

} // namespace

void limitVideoDecoderThreads()
{
    if (!gst_is_initialized())
        return;
    [[maybe_unused]] static const bool installed = [] {
        // The class must exist for its signal to be found; it stays for the process, as GStreamer's do.
        g_type_class_ref(GST_TYPE_BIN);
        const guint signal = g_signal_lookup("element-added", GST_TYPE_BIN);
        if (signal != 0)
            g_signal_add_emission_hook(signal, 0, configureAddedElement, nullptr, nullptr);
        return signal != 0;
    }();
}

} // namespace velmorant::platform
