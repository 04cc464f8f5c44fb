"""A mock NetworkManager on a private bus, for the tests and the demo.

Debian's python3-dbusmock and its networkmanager template do the work; what
the template lacks, or does more kindly than NetworkManager, is added
through dbusmock's own AddMethod, AddProperties and UpdateProperties by
nm_behaviour.py, which runs inside the mock (see there: asynchronous
activation that may fail after a delay, refusal without the ADHOC
capability, while Wi-Fi is off or for WEP without the supplicant's WEP,
Device.Disconnect blocking the displaced connection's autoconnect, random
current addresses, AddConnection2 and Update2 with their storage flags,
connections verified by libnm, GetPermissions and the polkit permission of
every change, connection.permissions as an access list, private
connections of other users).

Commands (DBUS_SYSTEM_BUS_ADDRESS must name the private bus; the default
system bus is refused):
  serve LOGFILE    run the mock (replaces this process), logging its calls
  wait             return once the mock owns NetworkManager's name
  load FILE        set up devices, access points and connections (JSON)
  refuse METHOD [ERROR]
                   make ActivateConnection, Disconnect, AddConnection (and
                   AddConnection2) or Delete fail with that D-Bus error name
                   (default: NetworkManager's PermissionDenied)
  state            wait until no activation is undecided, then print
                   devices, active and saved connections (JSON)
  calls            print the method calls that reached the mock over the bus
                   since the last time (JSON, by interface.member)
  check-introspection DIR
                   compare the methods and properties that nm_behaviour.py
                   adds with NetworkManager's introspection XML in DIR
  reload-bus-config
                   make the private bus read its configuration again

Scenario (load): {"devices": [{"interface", "hwAddress", "permHwAddress"
(default: hwAddress; "" for none), "capabilities" (WirelessCapabilities,
default 0xff), "state" (default 30), "driver", "accessPoints", "active"}],
"ethernet": [...], "connections": [{"id", "ssid", "uuid", "mode",
"interface", "macAddress", "macBlacklist", "timestamp", "createdHere",
"private", "inMemory"}],
"wirelessEnabled", "activationDelayMs", "failingActivations": [ids],
"vanished": [object paths listed but gone], "permissions": {polkit action:
"yes", "no" or "auth"} for a caller who is not root (default: all "yes"),
"supplicantWep" (default true)}. Connections are verified by libnm as
NetworkManager verifies them, also those of the scenario.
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
MOCK_IFACE = 'org.freedesktop.DBus.Mock'
OWN_IFACE = 'org.fenmark.NmMock'
PROPERTIES_IFACE = 'org.freedesktop.DBus.Properties'
DEVICE_DISCONNECTED = 30
CREATED_HERE_KEY = 'fenmark.wlanapi.profile'
BEHAVIOUR = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'nm_behaviour.py')

# Runs nm_behaviour.py inside the mock, in a namespace of its own.
INSTALL = ("ns = {'__name__': 'nm_behaviour'}; exec(args[0], ns); ns['install'](self); "
           "self.behaviour = ns")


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
    main = mock_of(bus, MANAGER)
    own = own_of(bus)
    state = device.get('state', DEVICE_DISCONNECTED)
    if state != DEVICE_DISCONNECTED:
        device.pop('active', None)
    path = main.AddWiFiDevice(device['interface'], device['interface'], state)
    address = device['hwAddress']
    own.SetUpWifiDevice(path, device.get('capabilities', 0xff),
                        device.get('permHwAddress', address), address,
                        f"/sys/devices/mock/net/{device['interface']}")
    mock_of(bus, path).UpdateProperties(DEVICE_IFACE, {'Driver': device.get('driver', 'mockwifi')})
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
    if connection.get('macAddress'):
        settings['802-11-wireless']['mac-address'] = dbus.ByteArray(
            bytes.fromhex(connection['macAddress'].replace(':', '')))
    if connection.get('macBlacklist'):
        settings['802-11-wireless']['mac-address-blacklist'] = dbus.Array(
            connection['macBlacklist'], signature='s')
    if connection.get('createdHere'):
        settings['user'] = {'data': dbus.Dictionary({CREATED_HERE_KEY: '1'}, signature='ss')}
    if connection.get('private'):
        settings['connection']['permissions'] = dbus.Array(['user:someone-else:'], signature='s')
    iface = dbus.Interface(bus.get_object(NM, SETTINGS), SETTINGS_IFACE)
    if connection.get('inMemory'):
        path, _ = iface.AddConnection2(settings, dbus.UInt32(0x2), dbus.Dictionary({}, signature='sv'))
    else:
        path = iface.AddConnection(settings)
    if connection.get('private'):
        own_of(bus).MakePrivate(path)
    return path


def install_behaviour(bus):
    main = mock_of(bus, MANAGER)
    main.AddMethod(OWN_IFACE, 'Install', 's', '', INSTALL)
    with open(BEHAVIOUR, encoding='UTF-8') as source:
        own_of(bus).Install(source.read())


def load(path):
    import dbus
    with open(path, encoding='UTF-8') as source:
        scenario = json.load(source)
    bus = system_bus()
    main = mock_of(bus, MANAGER)
    install_behaviour(bus)
    own = own_of(bus)
    radio = scenario.get('wirelessEnabled', True)
    # Wi-Fi off: NetworkManager makes every Wi-Fi device unavailable.
    if not radio:
        for device in scenario.get('devices', []):
            device['state'] = 20
            device.pop('active', None)
    for device in scenario.get('ethernet', []):
        main.AddEthernetDevice(device['interface'], device['interface'], DEVICE_DISCONNECTED)
    devices = {d['interface']: add_wifi_device(bus, d) for d in scenario.get('devices', [])}
    connections = {}
    for number, connection in enumerate(scenario.get('connections', [])):
        connection.setdefault('uuid', f'00000000-0000-4000-8000-{number:012d}')
        connections.setdefault(connection['id'], add_connection(bus, connection))
    for ghost in scenario.get('vanished', []):
        own.ListGhost(ghost)
    # The devices' networks come up at once while the scenario is set up.
    own.Configure(json.dumps({'activationDelayMs': 0}))
    manager = dbus.Interface(bus.get_object(NM, MANAGER), NM)
    for device in scenario.get('devices', []):
        if device.get('active'):
            manager.ActivateConnection(connections[device['active']], devices[device['interface']], '/')
    settle(bus)
    if not radio:
        main.UpdateProperties(NM, {'WirelessEnabled': dbus.Boolean(False)})
    own.Configure(json.dumps({
        'activationDelayMs': scenario.get('activationDelayMs', 20),
        'failingActivations': scenario.get('failingActivations', []),
        'permissions': scenario.get('permissions', {}),
        'supplicantWep': scenario.get('supplicantWep', True)}))


def own_of(bus):
    import dbus
    return dbus.Interface(bus.get_object(NM, MANAGER), OWN_IFACE)


def settle(bus):
    """Waits, bounded, until every activation asked for has its outcome."""
    deadline = time.monotonic() + 60
    while own_of(bus).Pending() and time.monotonic() < deadline:
        time.sleep(0.02)


def refuse(method, name=NM + '.PermissionDenied'):
    bus = system_bus()
    own = own_of(bus)
    if method == 'ActivateConnection':
        own.Refuse(MANAGER, NM, method, name)
    elif method == 'AddConnection':
        own.Refuse(SETTINGS, SETTINGS_IFACE, 'AddConnection', name)
        own.Refuse(SETTINGS, SETTINGS_IFACE, 'AddConnection2', name)
    elif method == 'Disconnect':
        for path in props(bus, MANAGER, NM)['Devices']:
            own.Refuse(path, DEVICE_IFACE, method, name)
    elif method == 'Delete':
        for path in props(bus, SETTINGS, SETTINGS_IFACE)['Connections']:
            own.Refuse(path, CONNECTION_IFACE, method, name)
    else:
        sys.exit(f'nm_mock: cannot refuse {method}')


def state():
    bus = system_bus()
    settle(bus)
    print(own_of(bus).State())


def calls():
    print(own_of(system_bus()).Calls())


def check_introspection(directory):
    """Exits with a message when a method or property that the mock adds
    differs from NetworkManager's own description of it."""
    from xml.etree import ElementTree
    behaviour = {'__name__': 'nm_behaviour'}
    with open(BEHAVIOUR, encoding='UTF-8') as source:
        exec(source.read(), behaviour)  # pylint: disable=exec-used
    problems = []

    def interface_of(name):
        path = os.path.join(directory, name + '.xml')
        if not os.path.exists(path):
            problems.append(f'{name}: no introspection file')
            return None
        for node in ElementTree.parse(path).getroot().iter('interface'):
            if node.get('name') == name:
                return node
        problems.append(f'{name}: not described in {path}')
        return None

    for (interface, method), (in_signature, out_signature) in behaviour['SIGNATURES'].items():
        node = interface_of(interface)
        found = None if node is None else next(
            (m for m in node.iter('method') if m.get('name') == method), None)
        if found is None:
            problems.append(f'{interface}.{method}: no such method')
            continue
        args = list(found.iter('arg'))
        real = (''.join(a.get('type') for a in args if a.get('direction', 'in') == 'in'),
                ''.join(a.get('type') for a in args if a.get('direction') == 'out'))
        if real != (in_signature, out_signature):
            problems.append(f'{interface}.{method}: {real} in NetworkManager, '
                            f'{(in_signature, out_signature)} in the mock')
    for (interface, name), kind in behaviour['PROPERTIES'].items():
        node = interface_of(interface)
        found = None if node is None else next(
            (p for p in node.iter('property') if p.get('name') == name), None)
        if found is None or found.get('type') != kind:
            problems.append(f'{interface}.{name}: not a property of type {kind}')
    if problems:
        sys.exit('\n'.join(problems))


def reload_bus_config():
    import dbus
    bus = system_bus()
    daemon = dbus.Interface(bus.get_object('org.freedesktop.DBus', '/org/freedesktop/DBus'),
                            'org.freedesktop.DBus')
    daemon.ReloadConfig()


def main():
    command = sys.argv[1] if len(sys.argv) > 1 else ''
    # The one command that needs no bus at all.
    if command == 'check-introspection' and len(sys.argv) == 3:
        check_introspection(sys.argv[2])
        return
    refuse_unsafe_bus()
    if command == 'serve' and len(sys.argv) == 3:
        serve(sys.argv[2])
    elif command == 'wait':
        wait()
    elif command == 'load' and len(sys.argv) == 3:
        load(sys.argv[2])
    elif command == 'refuse' and len(sys.argv) in (3, 4):
        refuse(*sys.argv[2:])
    elif command == 'state':
        state()
    elif command == 'calls':
        calls()
    elif command == 'reload-bus-config':
        reload_bus_config()
    else:
        sys.exit(__doc__)


if __name__ == '__main__':
    main()
