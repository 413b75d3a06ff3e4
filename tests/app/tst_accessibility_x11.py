#!/usr/bin/python3
"""The window as a screen reader meets it, in a real X server (run inside atspi_session.sh).

Starts quorvane offline with its own folders and settings, reads its accessible tree through
AT-SPI and checks the controls by role and name. Then does one whole task with the keyboard
alone (XTest key presses): chooses the instrument, receives the performance, saves it under a
typed name, exports a song and pastes it into another program, quits. Every step is checked
through what AT-SPI reports (names, states, focus events) and on disk.

  tst_accessibility_x11.py --program QUORVANE --paste-target PASTETARGET

Every wait has a time limit and ends in a plain message. Exit status 0 when all holds, 1 with
every problem listed otherwise.
"""

import argparse
import ctypes
import os
import signal
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import Atspi, GLib

# Time limits, in seconds.
START_TIMEOUT = 30  # the program on the accessibility bus with its window on screen
STEP_TIMEOUT = 10  # a key's effect: focus, page, name
TRANSFER_TIMEOUT = 20  # the link comes up; a receive, a song list or an export ends
PASTE_TIMEOUT = 10  # the other program finds the file on the clipboard
QUIT_TIMEOUT = 15  # the program ends after Ctrl+Q
STOP_TIMEOUT = 5  # a process given SIGTERM ends
POLL_INTERVAL = 0.02
# Events that were on their way when a page was built are in by then.
SETTLE_TIME = 0.5

# Keys typed one after another; xdotool's own default is 12 ms.
TYPE_DELAY_MS = 30
# Tab presses allowed to reach a control on a page.
MAX_TAB_STEPS = 8

INSTRUMENT = "VESPERA"
PERFORMANCE_NAME = "Velvet Horizon"  # the virtual instrument's performance
TYPED_NAME = "Keyboard Pad"
LIBRARY_SUFFIX = ".QLB"
PAGE_TABS = ["Recall", "Song Import", "Setup", "Load", "Save"]
EVENT_TYPES = ("object:state-changed:focused", "object:property-change:accessible-name",
               "object:text-changed", "window:activate")
EVENTS_SHOWN_ON_FAILURE = 40


class Failure(Exception):
    """A step that the rest cannot go on without failed; the message says which."""


# ---- waiting ------------------------------------------------------------------------------

def pump(until=None, timeout=0.0):
    """Runs the GLib main context, which hands AT-SPI events to the listeners, for up to
    `timeout` seconds or until `until()` is true. Returns whether it became true."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + timeout
    while True:
        while context.iteration(False):
            pass
        if until is not None and until():
            return True
        if time.monotonic() >= deadline:
            return until is None
        time.sleep(POLL_INTERVAL)


def wait_for(what, condition, timeout=STEP_TIMEOUT):
    """Polls `condition()` until it returns something true and returns that; raises Failure
    naming `what` after `timeout` seconds. A condition that raises (but for Failure) counts
    as "not yet": objects come and go while pages are built."""
    result = [None]

    def check():
        try:
            result[0] = condition()
        except Failure:
            raise
        except Exception:  # pylint: disable=broad-except
            result[0] = None
        return bool(result[0])

    if pump(check, timeout):
        return result[0]
    raise Failure("timed out after %g s waiting for %s" % (timeout, what))


# ---- reading the tree ---------------------------------------------------------------------

def fresh(obj):
    """`obj` with its cached name and states dropped, so the next read asks the program."""
    obj.clearCache()
    return obj


def has_state(obj, state):
    return fresh(obj).getState().contains(state)


def describe(obj):
    try:
        return "%s %r" % (obj.getRoleName(), obj.name)
    except Exception:  # pylint: disable=broad-except
        return "(gone)"


def describe_role(role, name):
    return "%s %r" % (Atspi.role_get_name(role), name)


def children(obj):
    """The children that can be read now; a page being built may show a child as None."""
    found = []
    for i in range(obj.childCount):
        try:
            child = obj.getChildAtIndex(i)
        except Exception:  # pylint: disable=broad-except
            child = None
        if child is not None:
            found.append(child)
    return found


def find_all(root, role=None, name=None):
    """The objects under `root` of that role (pyatspi.ROLE_*) and exact name, in tree order.
    Views that manage their descendants (the file tree) are not searched."""
    found = []

    def visit(obj):
        for child in children(obj):
            if (role is None or child.getRole() == role) and (name is None or child.name == name):
                found.append(child)
            if not child.getState().contains(pyatspi.STATE_MANAGES_DESCENDANTS):
                visit(child)

    visit(root)
    return found


def find_one(root, role, name):
    """The one object of that role and name; None while there is not exactly one."""
    hits = find_all(root, role, name)
    return hits[0] if len(hits) == 1 else None


def on_hidden_page(obj):
    """Whether something above `obj` is not on screen. Item views say they show while their
    page is hidden, so their ancestors decide."""
    try:
        parent = obj.parent
        while parent is not None and parent.getRole() != pyatspi.ROLE_FRAME:
            if not has_state(parent, pyatspi.STATE_SHOWING):
                return True
            parent = parent.parent
    except Exception:  # pylint: disable=broad-except
        pass  # gone: nothing to judge
    return False


def wait_for_name(what, obj, name, timeout=STEP_TIMEOUT):
    """Waits until `obj` is called `name`; the failure says what it is called instead."""
    try:
        wait_for("%s to be named %r" % (what, name), lambda: fresh(obj).name == name, timeout)
    except Failure as failure:
        raise Failure("%s; it is named %r" % (failure, obj.name))


def text_of(obj):
    text = obj.queryText()
    return text.getText(0, text.characterCount)


# ---- the keyboard -------------------------------------------------------------------------

def press(*keys):
    """Presses keys (xdotool names: "alt+3", "Return", "shift+Tab") through XTest; they go to
    the window with the input focus, as a user's keys do."""
    subprocess.run(["xdotool", "key", "--delay", str(TYPE_DELAY_MS)] + list(keys), check=True,
                   timeout=STEP_TIMEOUT)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", str(TYPE_DELAY_MS), text], check=True,
                   timeout=STEP_TIMEOUT)


# ---- events -------------------------------------------------------------------------------

class Event:
    """What an AT-SPI event said, read when it came: its source may be gone by the time
    anyone looks (the name editor is destroyed as soon as it commits)."""

    def __init__(self, raw):
        self.type = raw.type
        self.detail1 = raw.detail1
        self.source = raw.source
        self.role = None
        self.name = None
        try:
            self.role = raw.source.getRole()
            self.name = raw.source.name
        except Exception:  # pylint: disable=broad-except
            pass
        self.what = describe(raw.source)
        self.text = "%s on %s detail1=%s" % (raw.type, self.what, raw.detail1)

    def gained_focus(self):
        return self.type == "object:state-changed:focused" and self.detail1 == 1


class EventLog:
    """Collects the program's events from before it starts: the bridge sends only the
    events some listener asked for, and learns of later listeners late."""

    def __init__(self, *types):
        self.events = []
        pyatspi.Registry.registerEventListener(self._on_event, *types)

    def _on_event(self, raw):
        self.events.append(Event(raw))

    def mark(self):
        """A position in the log: later waits look only at what came after it."""
        return len(self.events)

    def focus_gains(self, since=0):
        return [e for e in self.events[since:] if e.gained_focus()]

    def announced_focus(self):
        """Where a screen reader believes the focus is: the last object said to gain it."""
        gains = self.focus_gains()
        return gains[-1] if gains else None

    def tail(self, count):
        return [e.text for e in self.events[-count:]]


# ---- the session --------------------------------------------------------------------------

def end_with_parent():
    # PR_SET_PDEATHSIG: the process gets SIGTERM if this script dies without cleaning up.
    ctypes.CDLL(None).prctl(1, signal.SIGTERM)


def stop(process):
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(STOP_TIMEOUT)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class Session:
    """The program under test with its own folders and settings, its window's accessible
    objects, the event log, and the problems found so far that did not stop the task."""

    def __init__(self, args, root):
        self.args = args
        self.root = root
        self.work = os.path.join(root, "work")
        self.export_folder = os.path.join(root, "data", "Korvel", "Quorvane", "Songs")
        self.env = self._environment()
        self.problems = []
        self.log = EventLog(*EVENT_TYPES)
        self.process = None
        self.app = None
        self.frame = None
        self.started = time.monotonic()

    def _environment(self):
        env = dict(os.environ)
        for name in ("home", "config", "cache", "data", "state", "runtime", "work"):
            os.makedirs(os.path.join(self.root, name))
        os.chmod(os.path.join(self.root, "runtime"), 0o700)
        env.update(HOME=os.path.join(self.root, "home"),
                   XDG_CONFIG_HOME=os.path.join(self.root, "config"),
                   XDG_CACHE_HOME=os.path.join(self.root, "cache"),
                   XDG_DATA_HOME=os.path.join(self.root, "data"),
                   XDG_STATE_HOME=os.path.join(self.root, "state"),
                   XDG_RUNTIME_DIR=os.path.join(self.root, "runtime"))
        # No instrument chosen and no automatic transfers: the start is offline, the test
        # chooses the instrument itself.
        settings = os.path.join(self.root, "config", "Korvel", "Quorvane.conf")
        os.makedirs(os.path.dirname(settings))
        with open(settings, "w", encoding="utf-8") as conf:
            conf.write("[General]\nDeviceName=No Assign\nAutomaticSendReceiveState=0\n"
                       "WorkingDirectory=%s\n" % self.work)
        return env

    def say(self, text):
        print("[%5.2f s] %s" % (time.monotonic() - self.started, text), flush=True)

    def expect(self, ok, problem):
        """A check the task can go on without: recorded, reported at the end."""
        if not ok:
            self.problems.append(problem)
            self.say("PROBLEM: " + problem)
        return ok

    # -- the program

    def start(self):
        self.process = subprocess.Popen([self.args.program, "--virtual-instrument"], env=self.env,
                                        cwd=self.work, preexec_fn=end_with_parent)
        pid = self.process.pid

        def on_screen():
            if self.process.poll() is not None:
                raise Failure("quorvane ended during its start with status %d" % self.process.returncode)
            desktop = pyatspi.Registry.getDesktop(0)
            for app in children(desktop):
                if app.get_process_id() != pid:
                    continue
                for window in children(app):
                    if has_state(window, pyatspi.STATE_SHOWING):
                        return app, window
            return None

        self.app, self.frame = wait_for("quorvane on the accessibility bus with its window on screen",
                                        on_screen, START_TIMEOUT)
        # openbox gives the new window the input focus; keys sent before go nowhere.
        wait_for("the window to become active", lambda: has_state(self.frame, pyatspi.STATE_ACTIVE))
        self.say("window on screen and active")

    def quit(self):
        """Ctrl+Q; answers a quit question by keyboard should one come."""
        press("ctrl+q")
        deadline = time.monotonic() + QUIT_TIMEOUT
        answered = False
        while self.process.poll() is None:
            if time.monotonic() > deadline:
                raise Failure("quorvane still runs %g s after Ctrl+Q" % QUIT_TIMEOUT)
            question = None if answered else self._quit_question()
            if question is not None:
                answered = True
                text = " ".join(label.name for label in find_all(question, pyatspi.ROLE_LABEL))
                self.expect(False, "Ctrl+Q asked %r although the performance was saved" % text)
                self.focus_by_tab("Tab", pyatspi.ROLE_PUSH_BUTTON, "Quit")
                press("Return")
            pump(timeout=0.1)
        if self.process.returncode != 0:
            raise Failure("quorvane ended with status %d after Ctrl+Q" % self.process.returncode)
        self.say("quorvane ended with status 0")

    def _quit_question(self):
        try:
            for window in children(self.app):
                if window.getRole() in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT) and has_state(
                        window, pyatspi.STATE_SHOWING) and find_all(window, pyatspi.ROLE_PUSH_BUTTON, "Quit"):
                    return window
        except Exception:  # pylint: disable=broad-except
            pass  # the program is going away
        return None

    # -- focus

    def wait_focus(self, what, role, name, since, timeout=STEP_TIMEOUT):
        """Waits until the object of that role and name has the focus and was the last to be
        said to gain it (what a screen reader follows). Returns the object."""

        def arrived():
            last = self.log.announced_focus()
            if last is None or self.log.events.index(last) < since:
                return None
            if last.role == role and (name is None or last.name == name) and has_state(
                    last.source, pyatspi.STATE_FOCUSED):
                return last.source
            return None

        try:
            return wait_for(what, arrived, timeout)
        except Failure as failure:
            last = self.log.announced_focus()
            raise Failure("%s; the last focus event named %s" % (failure, last.what if last else "nothing"))

    def focus_by_tab(self, key, role, name):
        """Presses `key` (Tab or shift+Tab) until the control of that role and name has the
        focus (role None: once), each press checked to move the focus to a control that has
        it. Returns what took the focus on the way."""
        path = []
        for _ in range(MAX_TAB_STEPS):
            since = self.log.mark()
            press(key)
            last = wait_for("the focus to move after %s (so far: %s)" % (key, ", ".join(path) or "nothing"),
                            lambda: [e for e in self.log.focus_gains(since)[-1:]
                                     if has_state(e.source, pyatspi.STATE_FOCUSED)])[0]
            path.append(last.what)
            if role is None or (last.role == role and last.name == name):
                return path
        raise Failure("%s never reached %s in %d presses: %s"
                      % (key, describe_role(role, name), MAX_TAB_STEPS, ", ".join(path)))

    # -- the steps

    def check_tree(self):
        """The controls by role and name, as the window opens offline."""

        def problems():
            found = []
            frame = self.frame
            if frame.getRole() != pyatspi.ROLE_FRAME or fresh(frame).name != "Quorvane":
                found.append("the window is %s, not frame 'Quorvane'" % describe(frame))
            tabs = find_all(frame, pyatspi.ROLE_PAGE_TAB)
            if [t.name for t in tabs] != PAGE_TABS:
                found.append("page tabs %r, not %r" % ([t.name for t in tabs], PAGE_TABS))
            else:
                selected = [t.name for t in tabs if has_state(t, pyatspi.STATE_SELECTED)]
                if selected != ["Recall"]:
                    found.append("selected page tabs %r, not ['Recall']" % selected)
            for name in ("Send to instrument", "Receive from instrument"):
                if find_one(frame, pyatspi.ROLE_PUSH_BUTTON, name) is None:
                    found.append("no one push button %r" % name)
            auto = find_one(frame, pyatspi.ROLE_CHECK_BOX, "Auto Sync")
            if auto is None:
                found.append("no one check box 'Auto Sync'")
            elif has_state(auto, pyatspi.STATE_CHECKED):
                found.append("check box 'Auto Sync' is checked; the settings turn it off")
            if self.status_bar() is None:
                found.append("no one status bar")
            elif fresh(self.status_bar()).name != "Offline":
                found.append("the status bar says %r, not 'Offline'" % self.status_bar().name)
            return found

        try:
            wait_for("the controls of the window", lambda: not problems())
        except Failure:
            raise Failure("the window's tree: " + "; ".join(problems()))
        self.say("tree: frame, five page tabs (Recall selected), send and receive buttons, "
                 "Auto Sync off, status bar 'Offline'")

        # The hidden pages are made once the window is on screen (the file page's folder tree
        # waits for the page to show: see save()).
        wait_for("combo box 'Instrument' on the Setup page",
                 lambda: find_one(self.frame, pyatspi.ROLE_COMBO_BOX, "Instrument"))
        pump(timeout=SETTLE_TIME)
        # Building the hidden pages must not announce a focus there; coming last, it would
        # hold a screen reader there.
        hidden = sorted({e.what for e in self.log.focus_gains() if on_hidden_page(e.source)})
        self.expect(not hidden, "at the start focus events named %s, on a page not shown" % ", ".join(hidden))

    def status_bar(self):
        bars = find_all(self.frame, pyatspi.ROLE_STATUS_BAR)
        return bars[0] if len(bars) == 1 else None

    def choose_instrument(self):
        """Setup page: the instrument chooser takes the keyboard; Space, Down, Return."""
        since = self.log.mark()
        press("alt+3")
        combo = self.wait_focus("the focus on combo box 'Instrument' after Alt+3", pyatspi.ROLE_COMBO_BOX,
                                "Instrument", since)
        since = self.log.mark()
        press("space")
        # The open list takes the focus; its name is checked with every other focus.
        wait_for("the list to open after Space", lambda: self.log.focus_gains(since))
        since = self.log.mark()
        press("Down")
        self.wait_focus("the focus on list item %r after Down" % INSTRUMENT, pyatspi.ROLE_LIST_ITEM,
                        INSTRUMENT, since)
        since = self.log.mark()
        press("Return")
        wait_for_name("the status bar", self.status_bar(), "Online", TRANSFER_TIMEOUT)
        self.say("instrument chosen by keyboard; status bar 'Online'")
        # Closing the list must not pass the focus along the Tab order on its way back.
        try:
            self.wait_focus("the focus back on combo box 'Instrument' after Return", pyatspi.ROLE_COMBO_BOX,
                            "Instrument", since)
        except Failure as failure:
            self.expect(False, "after choosing with Return: %s (the combo box says focused: %s)"
                        % (failure, has_state(combo, pyatspi.STATE_FOCUSED)))

    def receive(self):
        """Recall page: Shift+Tab to the receive button, Return; the name label fills."""
        since = self.log.mark()
        press("alt+1")
        wait_for("the Recall page after Alt+1", lambda: has_state(
            find_one(self.frame, pyatspi.ROLE_PAGE_TAB, "Recall"), pyatspi.STATE_SELECTED))
        # The control that had the focus went with the Setup page: another one takes it.
        settled = wait_for("the focus to settle after Alt+1", lambda: [
            e for e in self.log.focus_gains(since)[-1:] if has_state(e.source, pyatspi.STATE_FOCUSED)])
        # Wherever that is, Tab leaves it and Shift+Tab comes back to the button.
        path = [settled[0].what] + self.focus_by_tab("Tab", None, None)
        path += self.focus_by_tab("shift+Tab", pyatspi.ROLE_PUSH_BUTTON, "Receive from instrument")
        self.say("Alt+1, Tab, Shift+Tab: " + ", ".join(path))

        caption = wait_for("label 'Performance Name'",
                           lambda: find_one(self.frame, pyatspi.ROLE_LABEL, "Performance Name"))
        siblings = children(caption.parent)
        name_label = siblings[siblings.index(caption) + 1]
        since = self.log.mark()
        press("Return")
        shown = wait_for("the performance name label to show a name",
                         lambda: fresh(name_label).name.strip(), TRANSFER_TIMEOUT)
        if shown != PERFORMANCE_NAME:
            raise Failure("the performance name label says %r, not %r" % (shown, PERFORMANCE_NAME))
        # The label's name is the name alone, without the padding of the instrument's field.
        self.expect(name_label.name == PERFORMANCE_NAME, "the performance name label is named %r, with the "
                    "name field's padding; a screen reader is given %r" % (name_label.name, PERFORMANCE_NAME))
        self.wait_focus("the focus back on the receive button", pyatspi.ROLE_PUSH_BUTTON,
                        "Receive from instrument", since, TRANSFER_TIMEOUT)
        self.say("received %r by keyboard" % shown)

    def save(self):
        """Ctrl+S: the name field has the keyboard; typing and Return save the file."""
        since = self.log.mark()
        press("ctrl+s")
        self.wait_focus("the focus on text 'File Name' after Ctrl+S", pyatspi.ROLE_TEXT, "File Name", since)
        # The folder tree is made as the page first shows. Qt's tree announces its current item
        # without the focus: that must not take a screen reader away from the name field.
        wait_for("tree 'Folders' on the Save page", lambda: find_one(self.frame, pyatspi.ROLE_TREE, "Folders"))
        pump(timeout=SETTLE_TIME)
        others = sorted({e.what for e in self.log.focus_gains(since)
                         if not (e.role == pyatspi.ROLE_TEXT and e.name == "File Name")})
        self.expect(not others, "as the Save page first showed, focus events named %s" % ", ".join(others))
        since = self.log.mark()
        type_text(TYPED_NAME)
        # Typing opens the field's editor, which takes the focus.
        wait_for("the focused text to read %r" % TYPED_NAME, lambda: any(
            e.role == pyatspi.ROLE_TEXT and text_of(e.source) == TYPED_NAME
            and has_state(e.source, pyatspi.STATE_FOCUSED) for e in self.log.focus_gains(since)[-1:]))
        since = self.log.mark()
        press("Return")
        path = os.path.join(self.work, TYPED_NAME + LIBRARY_SUFFIX)
        wait_for("the file %s" % path, lambda: os.path.isfile(path) and os.path.getsize(path) > 0)
        title = TYPED_NAME + LIBRARY_SUFFIX + " - Quorvane"
        wait_for_name("the frame", self.frame, title)
        self.say("saved %s; the frame is named %r" % (os.path.basename(path), title))
        self.expect(has_state(find_one(self.frame, pyatspi.ROLE_PAGE_TAB, "Save"), pyatspi.STATE_SELECTED),
                    "after the save the Save page tab is no longer selected")
        # The focus comes back to the name field, not to a tab, and the tree's choice of the
        # saved file is not announced as a focus.
        try:
            self.wait_focus("the focus back on text 'File Name' after Return", pyatspi.ROLE_TEXT, "File Name",
                            since)
        except Failure as failure:
            self.expect(False, "after Return in the file name: %s" % failure)

    def export_and_paste(self):
        """Song Import: Down to the second song, Return exports it, Ctrl+C copies the file;
        another program pastes it."""
        since = self.log.mark()
        press("alt+2")
        songs = wait_for("list 'Songs'", lambda: find_one(self.frame, pyatspi.ROLE_LIST, "Songs"))
        items = wait_for("two songs or more in list 'Songs'", lambda: self.shown_songs(songs),
                         TRANSFER_TIMEOUT)
        first, second = items[0].name, items[1].name
        self.wait_focus("the focus on the first song %r" % first, pyatspi.ROLE_LIST_ITEM, first, since,
                        TRANSFER_TIMEOUT)
        self.expect(has_state(songs, pyatspi.STATE_FOCUSED), "list 'Songs' does not have the focus")
        since = self.log.mark()
        press("Down")
        self.wait_focus("the focus on the second song %r after Down" % second, pyatspi.ROLE_LIST_ITEM, second,
                        since)
        self.say("Down moved the focus from %r to %r" % (first, second))

        since = self.log.mark()
        press("Return")
        # The export is over when its file is there and the list has the keyboard back.
        wait_for("the exported song in %s" % self.export_folder, lambda: [
            f for f in os.listdir(self.export_folder) if f.endswith(".mid")] and has_state(
                songs, pyatspi.STATE_FOCUSED), TRANSFER_TIMEOUT)
        # The song is announced after the list, so a screen reader ends on the song.
        try:
            self.wait_focus("the focus back on song %r after the export" % second, pyatspi.ROLE_LIST_ITEM,
                            second, since)
        except Failure as failure:
            self.expect(False, "after the export: %s" % failure)

        press("ctrl+c")
        target = subprocess.run([self.args.paste_target, str(PASTE_TIMEOUT)], env=self.env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                timeout=PASTE_TIMEOUT + STOP_TIMEOUT, preexec_fn=end_with_parent, check=False)
        if target.returncode != 0:
            raise Failure("the other program pasted nothing after Ctrl+C (status %d): %s"
                          % (target.returncode, target.stderr.strip()))
        lines = dict(line.split(" ", 1) for line in target.stdout.splitlines() if " " in line)
        path, head = lines.get("path", ""), lines.get("head", "")
        if not path.endswith(".mid") or head != "MThd":
            raise Failure("the pasted file is %r starting %r, not a .mid starting 'MThd'" % (path, head))
        if (os.path.realpath(os.path.dirname(path)) != os.path.realpath(self.export_folder)
                or not os.path.basename(path).startswith(second)):
            raise Failure("the pasted file is %s, not the export of %r in %s"
                          % (path, second, self.export_folder))
        self.say("another program pasted %s (starts %s)" % (path, head))

    @staticmethod
    def shown_songs(songs):
        """The song items on show, in the list's order; None while fewer than two."""
        items = [i for i in find_all(songs, pyatspi.ROLE_LIST_ITEM) if has_state(i, pyatspi.STATE_SHOWING)]
        return items if len(items) >= 2 else None

    def check_focus_names(self):
        """Every object that took the focus told its name."""
        unnamed = sorted({e.what for e in self.log.focus_gains() if e.role is not None and not e.name})
        # The instrument list, the name editor and the busy overlay among them.
        self.expect(not unnamed, "objects took the focus without a name: %s" % ", ".join(unnamed))


def run(args):
    with tempfile.TemporaryDirectory(prefix="tst_accessibility_x11.") as root:
        session = Session(args, root)
        try:
            session.start()
            session.check_tree()
            session.choose_instrument()
            session.receive()
            session.save()
            session.export_and_paste()
            session.quit()
            session.check_focus_names()
        except Failure as failure:
            print("FAIL: %s" % failure, file=sys.stderr)
            events = session.log.tail(EVENTS_SHOWN_ON_FAILURE)
            print("the last events:\n  " + "\n  ".join(events) if events else "no events came",
                  file=sys.stderr)
            return 1
        finally:
            stop(session.process)
        took = time.monotonic() - session.started
        if session.problems:
            print("FAIL after %.1f s, %d problem(s):\n  %s"
                  % (took, len(session.problems), "\n  ".join(session.problems)), file=sys.stderr)
            return 1
        print("PASS after %.1f s" % took)
        return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n", 1)[0])
    parser.add_argument("--program", required=True, help="the quorvane to test")
    parser.add_argument("--paste-target", required=True, help="the program that pastes from the clipboard")
    args = parser.parse_args()
    # The runner's clean-up sends SIGTERM: `finally` blocks still stop the program.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    return run(args)


if __name__ == "__main__":
    sys.exit(main())
