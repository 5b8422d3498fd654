// Watches what an X window really shows, for the benchmarks.
//
//   xwatch start capture|measure IMAGE -- PROGRAM ARGS...
//     Starts PROGRAM and follows the first large top-level window it maps, through the
//     DAMAGE extension and the window's own pixels. `capture` waits until the window has
//     been still for two seconds and stores its pixels in IMAGE; `measure` reports the
//     first frame that matches IMAGE (all but 0.5 % of its 8×8 blocks alike; on a time-out
//     the last frame is kept in IMAGE.last). Times are in ms
//     from the moment before the program was started. PROGRAM is ended at the end.
//
//   xwatch type WINDOW X Y W H INTERVAL TEXT
//     Types TEXT into WINDOW with real key events (XTEST), one character every INTERVAL
//     ms, and reports for each key the time to the next frame drawn inside the rectangle
//     X Y W H (window coordinates). A frame answers every key pressed before it.
//
//   xwatch window PID
//     Prints the id of the largest mapped top-level window of process PID.
//
//   xwatch key WINDOW COMBO
//     Presses one key combination (e.g. ctrl+s) in WINDOW and prints the wall-clock
//     time of the press in ms since the epoch.
//
// Every answer is one JSON line on standard output.
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static double wall_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static void fail(char const* message)
{
    printf("{\"error\":\"%s\"}\n", message);
    exit(1);
}

static int damage_event_base;

static Display* open_display(void)
{
    Display* display = XOpenDisplay(NULL);
    if (!display)
        fail("no display");
    int error_base;
    if (!XDamageQueryExtension(display, &damage_event_base, &error_base))
        fail("the display has no DAMAGE extension");
    return display;
}

// Waits up to `timeout` ms for the X connection to have an event.
static int wait_for_event(Display* display, double timeout)
{
    if (XPending(display))
        return 1;
    if (timeout <= 0)
        return 0;
    int fd = ConnectionNumber(display);
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    struct timeval tv = { (time_t)(timeout / 1000), (suseconds_t)((long)(timeout * 1000) % 1000000) };
    int ready = select(fd + 1, &set, NULL, NULL, &tv);
    return ready > 0 && XPending(display);
}

// ---------------------------------------------------------------------------
// start

typedef struct {
    int width, height;
    unsigned int* pixels;
} Image;

static int grab(Display* display, Window window, Image* out)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return 0;
    XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    if (image->bits_per_pixel != 32) {
        XDestroyImage(image);
        fail("only 32-bit displays are supported");
    }
    out->width = attributes.width;
    out->height = attributes.height;
    free(out->pixels);
    out->pixels = malloc((size_t)out->width * out->height * 4);
    for (int y = 0; y < out->height; y++)
        memcpy(out->pixels + (size_t)y * out->width, image->data + (size_t)y * image->bytes_per_line, (size_t)out->width * 4);
    XDestroyImage(image);
    return 1;
}

// The share of 8×8 blocks whose mean colour differs noticeably. Blocks, not pixels: the
// same text may be drawn with slightly different smoothing from one start to the next.
static double difference(Image const* a, Image const* b)
{
    if (a->width != b->width || a->height != b->height)
        return 1;
    int const block = 8;
    size_t blocks = 0, differing = 0;
    for (int by = 0; by + block <= a->height; by += block) {
        for (int bx = 0; bx + block <= a->width; bx += block) {
            long sum[3] = { 0, 0, 0 };
            for (int y = by; y < by + block; y++) {
                for (int x = bx; x < bx + block; x++) {
                    unsigned int pa = a->pixels[(size_t)y * a->width + x], pb = b->pixels[(size_t)y * b->width + x];
                    for (int c = 0; c < 3; c++)
                        sum[c] += (long)((pa >> (8 * c)) & 0xff) - (long)((pb >> (8 * c)) & 0xff);
                }
            }
            blocks++;
            for (int c = 0; c < 3; c++) {
                if (labs(sum[c]) > 12L * block * block) {
                    differing++;
                    break;
                }
            }
        }
    }
    return blocks ? (double)differing / blocks : 1;
}

static int uniform(Image const* image)
{
    size_t count = (size_t)image->width * image->height;
    for (size_t i = 1; i < count; i++)
        if ((image->pixels[i] ^ image->pixels[0]) & 0xffffff)
            return 0;
    return 1;
}

static void save_image(char const* path, Image const* image)
{
    FILE* file = fopen(path, "wb");
    if (!file)
        fail("cannot write the image");
    fprintf(file, "%d %d\n", image->width, image->height);
    fwrite(image->pixels, 4, (size_t)image->width * image->height, file);
    fclose(file);
}

static Image load_image(char const* path)
{
    Image image = { 0, 0, NULL };
    FILE* file = fopen(path, "rb");
    if (!file || fscanf(file, "%d %d", &image.width, &image.height) != 2 || fgetc(file) != '\n')
        fail("cannot read the image");
    image.pixels = malloc((size_t)image.width * image.height * 4);
    if (fread(image.pixels, 4, (size_t)image.width * image.height, file) != (size_t)image.width * image.height)
        fail("short image");
    fclose(file);
    return image;
}

static pid_t child;

static void end_child(void)
{
    if (child <= 0)
        return;
    kill(child, SIGTERM);
    for (int i = 0; i < 300; i++) {
        if (waitpid(child, NULL, WNOHANG) == child)
            return;
        usleep(10000);
    }
    kill(child, SIGKILL);
    waitpid(child, NULL, 0);
}

static int start(int capture, char const* path, char** program)
{
    Display* display = open_display();
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    Image reference = { 0, 0, NULL };
    if (!capture)
        reference = load_image(path);

    double started = now_ms();
    child = fork();
    if (child == 0) {
        execvp(program[0], program);
        _exit(127);
    }
    atexit(end_child);

    Window window = 0;
    Damage damage = 0;
    Image frame = { 0, 0, NULL };
    double mapped = -1, first = -1, last_change = -1;
    int frames = 0;
    double const deadline = started + 60000;
    while (now_ms() < deadline) {
        double quiet_until = last_change + 2000;
        if (capture && window && last_change >= 0 && now_ms() > quiet_until) {
            if (!grab(display, window, &frame))
                fail("the window went away");
            save_image(path, &frame);
            printf("{\"mapped\":%.3f,\"first\":%.3f,\"settled\":%.3f,\"frames\":%d}\n", mapped, first, last_change, frames);
            return 0;
        }
        if (!wait_for_event(display, capture && last_change >= 0 ? quiet_until - now_ms() : 100))
            continue;
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && !window) {
            XWindowAttributes attributes;
            if (event.xmap.override_redirect || !XGetWindowAttributes(display, event.xmap.window, &attributes))
                continue;
            if (attributes.width < 400 || attributes.height < 300)
                continue;
            window = event.xmap.window;
            mapped = now_ms() - started;
            damage = XDamageCreate(display, window, XDamageReportNonEmpty);
        } else if (window && event.type == damage_event_base + XDamageNotify) {
            XDamageSubtract(display, damage, None, None);
            double at = now_ms() - started;
            if (!grab(display, window, &frame))
                continue;
            frames++;
            if (first < 0 && !uniform(&frame))
                first = at;
            if (capture) {
                if (first >= 0)
                    last_change = at;
            } else if (difference(&frame, &reference) <= 0.005) {
                printf("{\"mapped\":%.3f,\"first\":%.3f,\"painted\":%.3f,\"frames\":%d}\n", mapped, first, at, frames);
                return 0;
            }
        }
    }
    if (!capture && frames) {
        char last[4096];
        snprintf(last, sizeof last, "%s.last", path);
        save_image(last, &frame);
    }
    printf("{\"error\":\"timed out\",\"mapped\":%.3f,\"first\":%.3f,\"frames\":%d,\"difference\":%.4f}\n", mapped, first, frames,
        frames ? difference(&frame, &reference) : 1.0);
    return 1;
}

// ---------------------------------------------------------------------------
// type and key

// Gives WINDOW the keyboard; a window that has just been given it drops a key pressed at
// once, so a new focus waits a little.
static void focus(Display* display, Window window, int x, int y, int move_pointer)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        fail("no such window");
    if (move_pointer) {
        Window child_window;
        int root_x, root_y;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &root_x, &root_y, &child_window);
        XTestFakeMotionEvent(display, -1, root_x, root_y, CurrentTime);
    }
    Window focused;
    int revert;
    XGetInputFocus(display, &focused, &revert);
    if (focused != window) {
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XSync(display, False);
        usleep(300000);
    }
    XSync(display, False);
}

static void press(Display* display, KeySym const* keys, int count)
{
    for (int i = 0; i < count; i++)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, keys[i]), True, CurrentTime);
    for (int i = count - 1; i >= 0; i--)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, keys[i]), False, CurrentTime);
    XFlush(display);
}

static int type(Window window, int x, int y, int w, int h, double interval, char const* text)
{
    Display* display = open_display();
    Damage damage = XDamageCreate(display, window, XDamageReportRawRectangles);
    focus(display, window, x + w / 2, y + h / 2, 1);
    usleep(100000);
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
    }

    size_t count = strlen(text), answered = 0;
    double* pressed = calloc(count, sizeof(double));
    double* latency = calloc(count, sizeof(double));
    double next = now_ms();
    size_t sent = 0;
    double const give_up_after = 5000;
    while (answered < count) {
        double now = now_ms();
        if (sent < count && now >= next) {
            KeySym key = text[sent] == ' ' ? XK_space : (KeySym)(unsigned char)text[sent];
            press(display, &key, 1);
            pressed[sent++] = now_ms();
            next += interval;
            continue;
        }
        double wait = sent < count ? next - now : pressed[count - 1] + give_up_after - now;
        if (sent == count && wait <= 0)
            break;
        if (!wait_for_event(display, wait))
            continue;
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != damage_event_base + XDamageNotify)
            continue;
        XRectangle area = ((XDamageNotifyEvent*)&event)->area;
        if (area.x >= x + w || area.y >= y + h || area.x + area.width <= x || area.y + area.height <= y)
            continue;
        double at = now_ms();
        for (; answered < sent; answered++)
            latency[answered] = at - pressed[answered];
    }
    XDamageDestroy(display, damage);
    printf("{\"latencies\":[");
    for (size_t i = 0; i < answered; i++)
        printf("%s%.3f", i ? "," : "", latency[i]);
    printf("],\"unanswered\":%zu}\n", count - answered);
    return 0;
}

static int key(Window window, char const* combo)
{
    Display* display = open_display();
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        fail("no such window");
    focus(display, window, 0, 0, 0);
    KeySym keys[4];
    int count = 0;
    char* copy = strdup(combo);
    for (char* part = strtok(copy, "+"); part && count < 4; part = strtok(NULL, "+")) {
        if (!strcmp(part, "ctrl"))
            keys[count++] = XK_Control_L;
        else if (!strcmp(part, "shift"))
            keys[count++] = XK_Shift_L;
        else
            keys[count++] = XStringToKeysym(part);
    }
    double at = wall_ms();
    press(display, keys, count);
    printf("{\"pressed\":%.3f}\n", at);
    return 0;
}

static int find_window(long pid)
{
    Display* display = open_display();
    Atom wm_pid = XInternAtom(display, "_NET_WM_PID", True);
    Window root_window, parent, *children = NULL;
    unsigned int count = 0;
    if (wm_pid == None || !XQueryTree(display, DefaultRootWindow(display), &root_window, &parent, &children, &count))
        fail("no windows");
    Window best = 0;
    long best_area = 0;
    for (unsigned int i = 0; i < count; i++) {
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = NULL;
        if (XGetWindowProperty(display, children[i], wm_pid, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) != Success)
            continue;
        long owner = data && items == 1 ? (long)*(unsigned long*)data : -1;
        XFree(data);
        XWindowAttributes attributes;
        if (owner != pid || !XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        long area = (long)attributes.width * attributes.height;
        if (area > best_area) {
            best = children[i];
            best_area = area;
        }
    }
    if (!best)
        fail("no window of that process");
    printf("{\"window\":%lu}\n", best);
    return 0;
}

int main(int argc, char** argv)
{
    setvbuf(stdout, NULL, _IONBF, 0);
    if (argc >= 6 && !strcmp(argv[1], "start") && !strcmp(argv[4], "--"))
        return start(!strcmp(argv[2], "capture"), argv[3], argv + 5);
    if (argc == 9 && !strcmp(argv[1], "type"))
        return type(strtoul(argv[2], NULL, 0), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]), atoi(argv[6]), atof(argv[7]), argv[8]);
    if (argc == 3 && !strcmp(argv[1], "window"))
        return find_window(atol(argv[2]));
    if (argc == 4 && !strcmp(argv[1], "key"))
        return key(strtoul(argv[2], NULL, 0), argv[3]);
    fprintf(stderr, "usage: xwatch start capture|measure IMAGE -- PROGRAM ARGS... | type WINDOW X Y W H INTERVAL TEXT | window PID | key WINDOW COMBO\n");
    return 2;
}
