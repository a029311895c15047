"""A stand-in for the XDG desktop portal's Settings interface on the session
bus named by DBUS_SESSION_BUS_ADDRESS. It serves "color-scheme" and takes
new values on standard input, one number a line, announcing each with
SettingChanged. With --read-only it is an old portal that has Read only.
Prints "ready" once it owns its name."""
import sys

from gi.repository import Gio, GLib

NAMESPACE, KEY = "org.freedesktop.appearance", "color-scheme"
XML = """<node><interface name="org.freedesktop.portal.Settings">
  <method name="ReadAll"><arg type="as" direction="in"/><arg type="a{sa{sv}}" direction="out"/></method>
  <method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="v" direction="out"/></method>
  %s
  <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
</interface></node>"""
READ_ONE = """<method name="ReadOne"><arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="v" direction="out"/></method>"""

read_only = "--read-only" in sys.argv
value = int(sys.argv[1])
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
info = Gio.DBusNodeInfo.new_for_xml(XML % ("" if read_only else READ_ONE)).interfaces[0]


def on_call(conn, sender, path, iface, method, params, invocation):
    if method == "ReadAll":
        invocation.return_value(GLib.Variant("(a{sa{sv}})", (
            {NAMESPACE: {KEY: GLib.Variant("u", value)}},)))
        return
    ns, key = params.unpack()
    if (ns, key) != (NAMESPACE, KEY):
        invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound", "no such setting")
    elif method == "ReadOne":
        invocation.return_value(GLib.Variant("(v)", (GLib.Variant("u", value),)))
    else:  # Read wraps the value once more
        invocation.return_value(GLib.Variant("(v)", (GLib.Variant("v", GLib.Variant("u", value)),)))


bus.register_object("/org/freedesktop/portal/desktop", info, on_call, None, None)


def on_input(channel, condition):
    global value
    line = channel.readline()
    if not line:
        loop.quit()
        return False
    value = int(line)
    bus.emit_signal(None, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
                    "SettingChanged", GLib.Variant("(ssv)", (NAMESPACE, KEY, GLib.Variant("u", value))))
    bus.flush_sync(None)
    print("sent", value, flush=True)
    return True


def on_name(*_):
    print("ready", flush=True)


Gio.bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", Gio.BusNameOwnerFlags.NONE,
                               on_name, None)
loop = GLib.MainLoop()
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                  GLib.IOCondition.IN | GLib.IOCondition.HUP, on_input)
loop.run()
