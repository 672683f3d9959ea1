/*
 * Drives libmpv through its C interface and translates between its values and Qt's. Results come
 * back at once or as events, which nextEvent copies out one at a time after a wake-up. Pictures
 * take a second path: a renderer made from the same handle announces frames and draws them into a
 * given framebuffer. libmpv may raise both callbacks on threads of its own, so their hooks sit
 * behind locks.
 */
#include "core/player/mpv_engine.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QThreadPool>
#include <mpv/client.h>
#include <mpv/render_gl.h>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tolvek {

namespace {

// Copies the whole tree, calling itself for lists and maps, so the result stays valid after libmpv
// frees the node. Formats without a case give an invalid QVariant.
QVariant ausNode(const mpv_node &node)
{
    switch (node.format) {
    case MPV_FORMAT_STRING:
        return QString::fromUtf8(node.u.string);
    case MPV_FORMAT_FLAG:
        return bool(node.u.flag);
    case MPV_FORMAT_INT64:
        return qint64(node.u.int64);
    case MPV_FORMAT_DOUBLE:
        return node.u.double_;
    case MPV_FORMAT_NODE_ARRAY: {
        QVariantList list;
        for (int i = 0; i < node.u.list->num; ++i)
            list.append(ausNode(node.u.list->values[i]));
        return list;
    }
    case MPV_FORMAT_NODE_MAP: {
        QVariantMap map;
        for (int i = 0; i < node.u.list->num; ++i)
            map.insert(QString::fromUtf8(node.u.list->keys[i]), ausNode(node.u.list->values[i]));
        return map;
    }
    default:
        return {};
    }
}

// `data` points at the value, so a string arrives as a pointer to a char pointer and needs one
// more dereference. Null data, as for a property without a value, gives an invalid QVariant.
QVariant ausDaten(mpv_format format, void *data)
{
    if (!data)
        return {};
    switch (format) {
    case MPV_FORMAT_FLAG:
        return bool(*static_cast<int *>(data));
    case MPV_FORMAT_INT64:
        return qint64(*static_cast<int64_t *>(data));
    case MPV_FORMAT_DOUBLE:
        return *static_cast<double *>(data);
    case MPV_FORMAT_STRING:
        return QString::fromUtf8(*static_cast<char **>(data));
    case MPV_FORMAT_NODE:
        return ausNode(*static_cast<mpv_node *>(data));
    default:
        return {};
    }
}

mpv_format mpvFormat(PlayerEngine::Format format)
{
    switch (format) {
    case PlayerEngine::Format::Flag:
        return MPV_FORMAT_FLAG;
    case PlayerEngine::Format::Int64:
        return MPV_FORMAT_INT64;
    case PlayerEngine::Format::Double:
        return MPV_FORMAT_DOUBLE;
    case PlayerEngine::Format::String:
        return MPV_FORMAT_STRING;
    case PlayerEngine::Format::Node:
        return MPV_FORMAT_NODE;
    }
    return MPV_FORMAT_NONE;
}

// Engines end on these threads; the pool waits for them when the process ends.
QThreadPool &beenden()
{
    static QThreadPool pool;
    return pool;
}

void *glFunktion(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
}

// Owns the render context, which keeps a raw pointer to this object for its callback, so the
// object must stay at its address. libmpv requires the context to be freed before the engine's
// handle is destroyed.
class MpvRenderer : public EngineRenderer
{
public:
    explicit MpvRenderer(mpv_render_context *context) : m_context(context)
    {
        mpv_render_context_set_update_callback(m_context, &MpvRenderer::onUpdate, this);
    }
    ~MpvRenderer() override
    {
        // After this no update callback runs any more; freeing also ends the engine's use of the context.
        mpv_render_context_set_update_callback(m_context, nullptr, nullptr);
        mpv_render_context_free(m_context);
    }

    // Waits for a running callback, so once this returns the old hook is no longer in use. The
    // hook runs under the same lock and must not call this method, which would deadlock.
    void setUpdate(std::function<void()> update) override
    {
        std::lock_guard lock(m_lock);
        m_update = std::move(update);
    }

    bool frameDue() override { return mpv_render_context_update(m_context) & MPV_RENDER_UPDATE_FRAME; }

    void render(int fbo, int width, int height) override
    {
        mpv_opengl_fbo ziel{fbo, width, height, 0};
        int flip = 1;
        // The interface thread draws; it must never sleep until the picture's display time.
        int warten = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &ziel},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flip},
                                     {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &warten},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv_render_context_render(m_context, params);
    }

    // Takes the due frame without drawing it, so no framebuffer is passed.
    void skip() override
    {
        int auslassen = 1;
        int warten = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_SKIP_RENDERING, &auslassen},
                                     {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &warten},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv_render_context_render(m_context, params);
    }

    void reportSwap() override { mpv_render_context_report_swap(m_context); }

private:
    static void onUpdate(void *self)
    {
        auto *renderer = static_cast<MpvRenderer *>(self);
        std::lock_guard lock(renderer->m_lock);
        if (renderer->m_update)
            renderer->m_update();
    }

    mpv_render_context *m_context;
    std::mutex m_lock;
    std::function<void()> m_update;
};

} // namespace

std::unique_ptr<MpvEngine> MpvEngine::create()
{
    mpv_handle *handle = mpv_create();
    if (!handle)
        return nullptr;
    return std::unique_ptr<MpvEngine>(new MpvEngine(handle));
}

MpvEngine::MpvEngine(mpv_handle *handle) : m_handle(handle)
{
    mpv_set_wakeup_callback(m_handle, &MpvEngine::onWakeup, this);
}

MpvEngine::~MpvEngine()
{
    // After this returns no wake-up runs any more, so the callback never sees a dead object.
    mpv_set_wakeup_callback(m_handle, nullptr, nullptr);
    // Ending the engine waits for its threads, a network read among them: never on the interface thread.
    beenden().start([handle = m_handle] {
        // The handle was captured by value because the MpvEngine may already be gone when this
        // runs.
        mpv_terminate_destroy(handle);
        // The engine's decoder and demuxer threads free tens of MiB per film that the C library keeps in their
        // heaps for reuse; without this the process stays that much larger after every play.
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    });
}

// libmpv forbids calls to its interface from here, so the hook may only signal that events wait.
// It must not call setWakeup either, since the lock is held.
void MpvEngine::onWakeup(void *self)
{
    auto *engine = static_cast<MpvEngine *>(self);
    std::lock_guard lock(engine->m_wakeupLock);
    if (engine->m_wakeup)
        engine->m_wakeup();
}

bool MpvEngine::setOption(const QString &name, const QString &value)
{
    return mpv_set_option_string(m_handle, name.toUtf8().constData(), value.toUtf8().constData()) >= 0;
}

bool MpvEngine::initialize()
{
    return mpv_initialize(m_handle) >= 0;
}

// Picks the libmpv format from the value's Qt type. libmpv copies what it is given before the call
// returns, so local variables can hold everything.
bool MpvEngine::setProperty(const QString &name, const QVariant &value)
{
    const QByteArray key = name.toUtf8();
    switch (value.typeId()) {
    case QMetaType::Bool: {
        int flag = value.toBool() ? 1 : 0;
        return mpv_set_property(m_handle, key.constData(), MPV_FORMAT_FLAG, &flag) >= 0;
    }
    case QMetaType::Int:
    case QMetaType::LongLong: {
        int64_t number = value.toLongLong();
        return mpv_set_property(m_handle, key.constData(), MPV_FORMAT_INT64, &number) >= 0;
    }
    case QMetaType::Double: {
        double number = value.toDouble();
        return mpv_set_property(m_handle, key.constData(), MPV_FORMAT_DOUBLE, &number) >= 0;
    }
    case QMetaType::QStringList: {
        const QStringList texts = value.toStringList();
        // Three layers must live until the call: `bytes` owns the UTF-8 text, `values` points into
        // it, and `list` points at `values`. The list {"a", "b"} becomes an array node of two
        // strings.
        std::vector<QByteArray> bytes;
        for (const QString &text : texts)
            bytes.push_back(text.toUtf8());
        std::vector<mpv_node> values(bytes.size());
        for (size_t i = 0; i < bytes.size(); ++i) {
            values[i].format = MPV_FORMAT_STRING;
            values[i].u.string = bytes[i].data();
        }
        mpv_node_list list{int(values.size()), values.data(), nullptr};
        mpv_node node;
        node.format = MPV_FORMAT_NODE_ARRAY;
        node.u.list = &list;
        return mpv_set_property(m_handle, key.constData(), MPV_FORMAT_NODE, &node) >= 0;
    }
    default:
        // Other types go as text for libmpv to parse: an unsigned 5 is sent as "5", an invalid
        // QVariant as an empty string.
        return mpv_set_property_string(m_handle, key.constData(), value.toString().toUtf8().constData()) >= 0;
    }
}

std::optional<QVersionNumber> MpvEngine::clientApiVersion() const
{
    const unsigned long api = mpv_client_api_version();
    // The major number sits in the upper 16 bits, the minor in the lower: 0x20001 gives 2.1.
    return QVersionNumber(int(api >> 16), int(api & 0xffff));
}

// Asks synchronously and may wait for the engine's core. An unavailable or unknown property gives
// nullopt, unlike one whose text is empty.
std::optional<QString> MpvEngine::property(const QString &name)
{
    char *text = mpv_get_property_string(m_handle, name.toUtf8().constData());
    if (!text)
        return std::nullopt;
    const QString result = QString::fromUtf8(text);
    mpv_free(text);
    return result;
}

// Only queues the request. The answer arrives through nextEvent as a PropertyReply with the same
// `anfrage`; when this returns false, no reply follows.
bool MpvEngine::propertyAnfragen(const QString &name, quint64 anfrage)
{
    return mpv_get_property_async(m_handle, anfrage, name.toUtf8().constData(), MPV_FORMAT_STRING) >= 0;
}

std::optional<QVariant> MpvEngine::command(const QStringList &args)
{
    std::vector<QByteArray> bytes;
    for (const QString &arg : args)
        bytes.push_back(arg.toUtf8());
    // `argv` borrows its pointers from `bytes`, and libmpv finds the end by the null pointer:
    // {"seek", "10"} becomes seek, 10, null.
    std::vector<const char *> argv;
    for (const QByteArray &b : bytes)
        argv.push_back(b.constData());
    argv.push_back(nullptr);
    mpv_node result;
    // `result` is filled only on success, so the failure path must not free it. A command that
    // answers nothing gives an invalid QVariant, not nullopt.
    if (mpv_command_ret(m_handle, argv.data(), &result) < 0)
        return std::nullopt;
    QVariant value = ausNode(result);
    mpv_free_node_contents(&result);
    return value;
}

// The request number is 0 throughout, so changes are told apart by name alone. libmpv also reports
// the current value once after registration.
bool MpvEngine::observe(const QString &name, Format format)
{
    return mpv_observe_property(m_handle, 0, name.toUtf8().constData(), mpvFormat(format)) >= 0;
}

void MpvEngine::requestLogMessages(const QString &minLevel)
{
    mpv_request_log_messages(m_handle, minLevel.toUtf8().constData());
}

void MpvEngine::setWakeup(std::function<void()> wakeup)
{
    std::lock_guard lock(m_wakeupLock);
    m_wakeup = std::move(wakeup);
}

// Needs an OpenGL context current on the calling thread, since libmpv looks up its functions
// through glFunktion during creation. Gives nullptr without one or when libmpv refuses.
std::unique_ptr<EngineRenderer> MpvEngine::rendererErzeugen()
{
    if (!QOpenGLContext::currentContext())
        return nullptr;
    mpv_opengl_init_params gl{&glFunktion, nullptr};
    std::vector<mpv_render_param> params = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
    };
#if QT_CONFIG(xcb)
    // Hardware decoders hand their pictures to OpenGL only when the engine knows the X display.
    if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        params.push_back({MPV_RENDER_PARAM_X11_DISPLAY, x11->display()});
#endif
    params.push_back({MPV_RENDER_PARAM_INVALID, nullptr});
    mpv_render_context *context = nullptr;
    if (mpv_render_context_create(&context, m_handle, params.data()) < 0)
        return nullptr;
    return std::make_unique<MpvRenderer>(context);
}

// The timeout of 0 gives MPV_EVENT_NONE at once when the queue is empty. One wake-up can stand for
// several events, so call this until it returns nullopt. An event's memory is valid only until the
// next mpv_wait_event, hence the copies in `out`.
std::optional<EngineEvent> MpvEngine::nextEvent()
{
    for (;;) {
        mpv_event *event = mpv_wait_event(m_handle, 0);
        EngineEvent out;
        switch (event->event_id) {
        case MPV_EVENT_NONE:
            return std::nullopt;
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto *p = static_cast<mpv_event_property *>(event->data);
            out.kind = EngineEvent::Kind::PropertyChange;
            out.name = QString::fromUtf8(p->name);
            out.value = ausDaten(p->format, p->data);
            return out;
        }
        case MPV_EVENT_GET_PROPERTY_REPLY: {
            const auto *p = static_cast<mpv_event_property *>(event->data);
            out.kind = EngineEvent::Kind::PropertyReply;
            out.name = QString::fromUtf8(p->name);
            out.anfrage = event->reply_userdata;
            // A failed request is still returned, with its number and an invalid value, so it can
            // be matched and closed.
            if (event->error >= 0)
                out.value = ausDaten(p->format, p->data);
            return out;
        }
        case MPV_EVENT_LOG_MESSAGE: {
            const auto *m = static_cast<mpv_event_log_message *>(event->data);
            out.kind = EngineEvent::Kind::LogMessage;
            // A blank message stays blank; the prefix alone says nothing.
            if (const QString text = QString::fromUtf8(m->text).trimmed(); !text.isEmpty())
                out.text = QString::fromUtf8(m->prefix) + QStringLiteral(": ") + text;
            return out;
        }
        case MPV_EVENT_START_FILE:
            out.kind = EngineEvent::Kind::StartFile;
            out.entryId = static_cast<mpv_event_start_file *>(event->data)->playlist_entry_id;
            return out;
        case MPV_EVENT_FILE_LOADED:
            out.kind = EngineEvent::Kind::FileLoaded;
            return out;
        case MPV_EVENT_END_FILE: {
            const auto *e = static_cast<mpv_event_end_file *>(event->data);
            out.kind = EngineEvent::Kind::EndFile;
            out.entryId = e->playlist_entry_id;
            // Reaching the end or being stopped is no failure and leaves the text empty.
            out.failed = e->reason == MPV_END_FILE_REASON_ERROR;
            if (out.failed) {
                out.text = QString::fromUtf8(mpv_error_string(e->error));
                out.ohneTonausgabe = e->error == MPV_ERROR_AO_INIT_FAILED;
            }
            return out;
        }
        case MPV_EVENT_SHUTDOWN:
            out.kind = EngineEvent::Kind::Shutdown;
            return out;
        default:
            // Leaves the switch, not the loop, so the next event is fetched; returning nullopt
            // here would make the queue look empty.
            break; // events the player does not use
        }
    }
}

} // namespace tolvek
