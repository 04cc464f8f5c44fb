"""What NetworkManager does by itself when the process that activated an ad
hoc connection dies, with the activation bound to that process's bus
connection (AddAndActivateConnection2: bind-activation dbus-client, persist
volatile). Activates, says so, and waits to be killed.

Usage: bound_activation.py disconnect|direct
  disconnect: Device.Disconnect first, as the library's start does;
  direct: the activation replaces the current one on the device.
"""
import sys
import time
import uuid

import dbus

NM = 'org.freedesktop.NetworkManager'

bus = dbus.SystemBus()
manager = dbus.Interface(bus.get_object(NM, '/org/freedesktop/NetworkManager'), NM)
device = manager.GetDeviceByIpIface('wlan0')
if sys.argv[1] == 'disconnect':
    dbus.Interface(bus.get_object(NM, device), NM + '.Device').Disconnect()
    time.sleep(1)
settings = dbus.Dictionary({
    'connection': dbus.Dictionary({'id': 'bound', 'uuid': str(uuid.uuid4()),
                                   'type': '802-11-wireless', 'autoconnect': False},
                                  signature='sv'),
    '802-11-wireless': dbus.Dictionary({'ssid': dbus.ByteArray(b'bound'), 'mode': 'adhoc',
                                        'band': 'bg', 'channel': dbus.UInt32(11)},
                                       signature='sv'),
    'ipv4': dbus.Dictionary({'method': 'link-local'}, signature='sv'),
}, signature='sa{sv}')
options = dbus.Dictionary({'persist': 'volatile', 'bind-activation': 'dbus-client'},
                          signature='sv')
path, active, _ = manager.AddAndActivateConnection2(settings, device, dbus.ObjectPath('/'),
                                                    options)
print('activated', path, active, flush=True)
time.sleep(600)
