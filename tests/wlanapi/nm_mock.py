#!/usr/bin/python3
"""A mock NetworkManager on a private bus, for the tests and the demo.

Debian's python3-dbusmock and its networkmanager template do the work; what
the template lacks is added through dbusmock's own AddMethod, AddProperties
and UpdateProperties:
  - Device.Disconnect, which NetworkManager has and the template does not;
  - a hardware address and a driver per device (the template gives every
    Wi-Fi device the same address);
  - ActivateConnection that first takes the device off the connection it is
    on, as NetworkManager does, and stamps the connection's last use;
  - saved connections added through Settings.AddConnection, so that their
    object paths do not depend on their names (names outside ASCII work).

Commands (DBUS_SYSTEM_BUS_ADDRESS must name the private bus; the default
system bus is refused):
  serve LOGFILE    run the mock (replaces this process), logging its calls
  wait             return once the mock owns NetworkManager's name
  load FILE        set up devices, access points and connections (JSON)
  refuse METHOD    make ActivateConnection, Disconnect, AddConnection or
                   Delete fail with NetworkManager's PermissionDenied
  state            print devices, active and saved connections (JSON)
  reload-bus-config
                   make the private bus read its configuration again
"""
import json
import os
import sys
import time

DEFAULT_SYSTEM_BUS_SOCKETS = ('/run/dbus/system_bus_socket', '/var/run/dbus/system_bus_socket')

NM = 'org.freedesktop.NetworkManager'
MANAGER = '/org/freedesktop/NetworkManager'
SETTINGS = '/org/freedesktop/NetworkManager/Settings'
DEVICE_IFACE = NM + '.Device'
WIRELESS_IFACE = NM + '.Device.Wireless'
SETTINGS_IFACE = NM + '.Settings'
CONNECTION_IFACE = NM + '.Settings.Connection'
ACTIVE_IFACE = NM + '.Connection.Active'
MOCK_IFACE = 'org.freedesktop.DBus.Mock'
PROPERTIES_IFACE = 'org.freedesktop.DBus.Properties'
DEVICE_DISCONNECTED = 30
CREATED_HERE_KEY = 'fenmark.wlanapi.profile'

# Device.Disconnect as NetworkManager does it: the active connection goes,
# and the device does not connect by itself until it is next asked to.
DISCONNECT = f'''
ac = self.Get('{DEVICE_IFACE}', 'ActiveConnection')
if ac == '/':
    raise dbus.exceptions.DBusException('This device is not active',
                                        name='{NM}.Device.NotActive')
objects['{MANAGER}'].RemoveActiveConnection(self.path, ac)
self.Set('{DEVICE_IFACE}', 'Autoconnect', False)
'''

# ActivateConnection as NetworkManager does it: one connection per device.
ACTIVATE = f'''
conn, dev, specific = args
if conn not in objects or not hasattr(objects[conn], 'settings'):
    raise dbus.exceptions.DBusException('Connection not found', name='{NM}.UnknownConnection')
if dev not in objects:
    raise dbus.exceptions.DBusException('Device not found', name='{NM}.UnknownDevice')
old = objects[dev].Get('{DEVICE_IFACE}', 'ActiveConnection')
if old != '/':
    self.RemoveActiveConnection(dev, old)
objects[dev].Set('{DEVICE_IFACE}', 'Autoconnect', True)
objects[conn].settings['connection']['timestamp'] = dbus.UInt64(int(time.time()))
ret = self.activate_connection(self, conn, dev, specific)
'''

REFUSE = f'''
raise dbus.exceptions.DBusException('Not authorized', name='{NM}.PermissionDenied')
'''


def refuse_unsafe_bus():
    address = os.environ.get('DBUS_SYSTEM_BUS_ADDRESS', '')
    if not address or any(socket in address for socket in DEFAULT_SYSTEM_BUS_SOCKETS):
        sys.exit('nm_mock: DBUS_SYSTEM_BUS_ADDRESS must name a private bus, '
                 'never the default system bus')


def system_bus():
    import dbus
    return dbus.SystemBus()


def mock_of(bus, path):
    import dbus
    return dbus.Interface(bus.get_object(NM, path), MOCK_IFACE)


def props(bus, path, iface):
    import dbus
    return dbus.Interface(bus.get_object(NM, path), PROPERTIES_IFACE).GetAll(iface)


def serve(logfile):
    os.execv('/usr/bin/python3', ['/usr/bin/python3', '-m', 'dbusmock', '--system',
                                  '--template', 'networkmanager', '--logfile', logfile])


def wait():
    import dbus
    bus = system_bus()
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        if bus.name_has_owner(NM):
            try:
                props(bus, MANAGER, NM)
                return
            except dbus.exceptions.DBusException:
                pass
        time.sleep(0.05)
    sys.exit('nm_mock: the mock did not appear on the bus')


def add_wifi_device(bus, device):
    import dbus
    main = mock_of(bus, MANAGER)
    path = main.AddWiFiDevice(device['interface'], device['interface'], DEVICE_DISCONNECTED)
    dev = mock_of(bus, path)
    address = device['hwAddress']
    dev.UpdateProperties(WIRELESS_IFACE, {'HwAddress': address, 'PermHwAddress': address})
    dev.UpdateProperties(DEVICE_IFACE, {'Driver': device.get('driver', 'mockwifi')})
    dev.AddProperties(DEVICE_IFACE, {'Autoconnect': dbus.Boolean(True)})
    dev.AddMethod(DEVICE_IFACE, 'Disconnect', '', '', DISCONNECT)
    for number, point in enumerate(device.get('accessPoints', [])):
        mode = 1 if point.get('mode') == 'adhoc' else 2
        security = 0x100 if point.get('secured', False) else 0
        name = f"{device['interface']}_{number}"
        main.AddAccessPoint(path, name, point['ssid'], point['bssid'], mode,
                            2412, 54000, point.get('strength', 70), security)
    return path


def add_connection(bus, connection):
    import dbus
    settings = {
        'connection': {'id': connection['id'], 'type': '802-11-wireless',
                       'uuid': connection['uuid'],
                       'timestamp': dbus.UInt64(connection.get('timestamp', 0))},
        '802-11-wireless': {'ssid': dbus.ByteArray(connection['ssid'].encode('UTF-8')),
                            'mode': connection.get('mode', 'infrastructure')},
    }
    if connection.get('interface'):
        settings['connection']['interface-name'] = connection['interface']
    if connection.get('createdHere'):
        settings['user'] = {'data': dbus.Dictionary({CREATED_HERE_KEY: '1'}, signature='ss')}
    iface = dbus.Interface(bus.get_object(NM, SETTINGS), SETTINGS_IFACE)
    return iface.AddConnection(settings)


def load(path):
    import dbus
    with open(path, encoding='UTF-8') as source:
        scenario = json.load(source)
    bus = system_bus()
    main = mock_of(bus, MANAGER)
    main.AddMethod(NM, 'ActivateConnection', 'ooo', 'o', ACTIVATE)
    if not scenario.get('wirelessEnabled', True):
        main.UpdateProperties(NM, {'WirelessEnabled': dbus.Boolean(False)})
    for device in scenario.get('ethernet', []):
        main.AddEthernetDevice(device['interface'], device['interface'], DEVICE_DISCONNECTED)
    devices = {d['interface']: add_wifi_device(bus, d) for d in scenario.get('devices', [])}
    connections = {}
    for number, connection in enumerate(scenario.get('connections', [])):
        connection.setdefault('uuid', f'00000000-0000-4000-8000-{number:012d}')
        connections.setdefault(connection['id'], add_connection(bus, connection))
    manager = dbus.Interface(bus.get_object(NM, MANAGER), NM)
    for device in scenario.get('devices', []):
        if device.get('active'):
            manager.ActivateConnection(connections[device['active']], devices[device['interface']], '/')


def refuse(method):
    bus = system_bus()
    if method == 'ActivateConnection':
        mock_of(bus, MANAGER).AddMethod(NM, method, 'ooo', 'o', REFUSE)
    elif method == 'AddConnection':
        mock_of(bus, SETTINGS).AddMethod(SETTINGS_IFACE, method, 'a{sa{sv}}', 'o', REFUSE)
    elif method == 'Disconnect':
        for path in props(bus, MANAGER, NM)['Devices']:
            mock_of(bus, path).AddMethod(DEVICE_IFACE, method, '', '', REFUSE)
    elif method == 'Delete':
        for path in props(bus, SETTINGS, SETTINGS_IFACE)['Connections']:
            mock_of(bus, path).AddMethod(CONNECTION_IFACE, method, '', '', REFUSE)
    else:
        sys.exit(f'nm_mock: cannot refuse {method}')


def connection_id(bus, path):
    import dbus
    if path == '/':
        return ''
    settings = dbus.Interface(bus.get_object(NM, path), CONNECTION_IFACE).GetSettings()
    return str(settings['connection']['id'])


def connection_uuid(bus, path):
    import dbus
    if path == '/':
        return ''
    settings = dbus.Interface(bus.get_object(NM, path), CONNECTION_IFACE).GetSettings()
    return str(settings['connection']['uuid'])


def state():
    import dbus
    bus = system_bus()
    result = {'devices': [], 'active': [], 'connections': []}
    names = {}
    for path in props(bus, MANAGER, NM)['Devices']:
        device = props(bus, path, DEVICE_IFACE)
        names[path] = str(device['Interface'])
        active = str(device['ActiveConnection'])
        saved = '/' if active == '/' else str(props(bus, active, ACTIVE_IFACE)['Connection'])
        entry = {'interface': str(device['Interface']), 'state': int(device['State']),
                 'type': 'wifi' if int(device['DeviceType']) == 2 else 'other',
                 'activeConnection': connection_id(bus, saved),
                 'activeUuid': connection_uuid(bus, saved)}
        if 'Autoconnect' in device:
            entry['autoconnect'] = bool(device['Autoconnect'])
        result['devices'].append(entry)
    for path in props(bus, MANAGER, NM)['ActiveConnections']:
        active = props(bus, path, ACTIVE_IFACE)
        result['active'].append({'id': connection_id(bus, str(active['Connection'])),
                                 'devices': [names.get(str(d), str(d)) for d in active['Devices']]})
    for path in props(bus, SETTINGS, SETTINGS_IFACE)['Connections']:
        settings = dbus.Interface(bus.get_object(NM, path), CONNECTION_IFACE).GetSettings()
        connection = settings['connection']
        wireless = settings.get('802-11-wireless', {})
        security = settings.get('802-11-wireless-security', {})
        user = settings.get('user', {}).get('data', {})
        result['connections'].append({
            'id': str(connection['id']),
            'uuid': str(connection['uuid']),
            'type': str(connection.get('type', '')),
            'interface': str(connection.get('interface-name', '')),
            'autoconnect': bool(connection.get('autoconnect', True)),
            'ssid': bytes(wireless.get('ssid', b'')).decode('UTF-8', 'replace'),
            'mode': str(wireless.get('mode', '')),
            'keyMgmt': str(security.get('key-mgmt', '')),
            'wepKey0': str(security.get('wep-key0', '')),
            'ipv4Method': str(settings.get('ipv4', {}).get('method', '')),
            'createdHere': CREATED_HERE_KEY in user,
        })
    json.dump(result, sys.stdout, ensure_ascii=False, sort_keys=True)
    print()


def reload_bus_config():
    import dbus
    bus = system_bus()
    daemon = dbus.Interface(bus.get_object('org.freedesktop.DBus', '/org/freedesktop/DBus'),
                            'org.freedesktop.DBus')
    daemon.ReloadConfig()


def main():
    refuse_unsafe_bus()
    command = sys.argv[1] if len(sys.argv) > 1 else ''
    if command == 'serve' and len(sys.argv) == 3:
        serve(sys.argv[2])
    elif command == 'wait':
        wait()
    elif command == 'load' and len(sys.argv) == 3:
        load(sys.argv[2])
    elif command == 'refuse' and len(sys.argv) == 3:
        refuse(sys.argv[2])
    elif command == 'state':
        state()
    elif command == 'reload-bus-config':
        reload_bus_config()
    else:
        sys.exit(__doc__)


if __name__ == '__main__':
    main()
