"""NetworkManager's behaviour where the networkmanager template of
python3-dbusmock is kinder than the real service.

This file is not run by itself: nm_mock.py sends its text to the mock, which
executes it inside its own process and calls install(manager). Everything
below is added to the template's objects through dbusmock's AddMethod and
AddProperties, with Python functions as the methods' code.

What it adds, as NetworkManager does it:
  - activation is asynchronous: ActivateConnection answers with an active
    connection in state ACTIVATING, and the device passes through PREPARE;
    ACTIVATED follows after a delay, or, for a connection the scenario says
    fails, DEACTIVATED and a disconnected device;
  - ActivateConnection refuses (UnknownConnection, "not available on the
    device") while Wi-Fi is switched off or the device is unavailable, for
    an ad hoc connection on a device without the ADHOC capability, and for
    WEP when the supplicant has WEP disabled. It never reads the device's
    WEP cipher bits: WEP on a device without them is accepted and fails
    later, when the supplicant cannot configure it;
  - every connection added or updated is verified and normalized by libnm
    (Debian's gir1.2-nm-1.0), NetworkManager's own rules, secrets included:
    a refusal is NetworkManager's error name (InvalidProperty, ...);
  - GetPermissions answers from the scenario's permissions (default: all
    "yes"), and every method that changes something asks for the same
    permission NetworkManager asks polkit for: network-control to activate
    or disconnect, settings.modify.own for a connection private to the
    caller alone, settings.modify.system for any other. Anything but "yes"
    is refused (PermissionDenied), as polkit refuses "auth" without an
    agent; the caller is the bus's Unix user of the message's sender;
  - connection.permissions is an access list: a caller who is not root
    cannot add a connection that leaves them out, nor read, activate,
    update or delete one whose list does not name them;
  - Device.Disconnect blocks the displaced connection's autoconnect until it
    is next activated explicitly;
  - a device without a permanent address gets a new random current address
    whenever it leaves a network (NetworkManager randomizes it for scans);
  - Settings.AddConnection2 and Settings.Connection.Update2, whose flags say
    whether the connection is written to disk or kept in memory;
  - private connections of another user, whose GetSettings is denied.
"""
import json
import pwd
import random

import dbus

NM = 'org.freedesktop.NetworkManager'
MANAGER = '/org/freedesktop/NetworkManager'
SETTINGS = '/org/freedesktop/NetworkManager/Settings'
DEVICE_IFACE = NM + '.Device'
WIRELESS_IFACE = NM + '.Device.Wireless'
SETTINGS_IFACE = NM + '.Settings'
CONNECTION_IFACE = NM + '.Settings.Connection'
ACTIVE_IFACE = NM + '.Connection.Active'
ACCESS_POINT_IFACE = NM + '.AccessPoint'
MOCK_IFACE = 'org.fenmark.NmMock'
CREATED_HERE_KEY = 'fenmark.wlanapi.profile'

UNAVAILABLE, DISCONNECTED, PREPARE, ACTIVATED, FAILED = 20, 30, 40, 100, 120
ACTIVATING, AC_ACTIVATED, AC_DEACTIVATED = 1, 2, 4
CAP_WEP40, CAP_WEP104, CAP_ADHOC = 0x1, 0x2, 0x80
MODE_ADHOC, MODE_INFRA = 1, 2
ADD_TO_DISK, ADD_IN_MEMORY, ADD_BLOCK_AUTOCONNECT = 0x1, 0x2, 0x20
ADD_KNOWN = ADD_TO_DISK | ADD_IN_MEMORY | ADD_BLOCK_AUTOCONNECT
UPDATE_TO_DISK, UPDATE_IN_MEMORY = 0x1, 0x2
UPDATE_KNOWN = 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40

# NetworkManager's permissions as GetPermissions names them (its polkit
# policy's actions).
PERMISSIONS = tuple(NM + '.' + name for name in (
    'enable-disable-network', 'enable-disable-wifi', 'enable-disable-wwan',
    'enable-disable-wimax', 'sleep-wake', 'network-control', 'wifi.share.protected',
    'wifi.share.open', 'settings.modify.system', 'settings.modify.own',
    'settings.modify.hostname', 'settings.modify.global-dns', 'reload',
    'checkpoint-rollback', 'enable-disable-statistics', 'enable-disable-connectivity-check',
    'wifi.scan'))
NETWORK_CONTROL = NM + '.network-control'
MODIFY_OWN = NM + '.settings.modify.own'
MODIFY_SYSTEM = NM + '.settings.modify.system'

# NetworkManager's methods that this file adds or replaces, with their
# signatures as NetworkManager's introspection XML gives them (nm_mock.py
# check-introspection compares them).
SIGNATURES = {
    (NM, 'ActivateConnection'): ('ooo', 'o'),
    (NM, 'GetPermissions'): ('', 'a{ss}'),
    (DEVICE_IFACE, 'Disconnect'): ('', ''),
    (SETTINGS_IFACE, 'AddConnection'): ('a{sa{sv}}', 'o'),
    (SETTINGS_IFACE, 'AddConnection2'): ('a{sa{sv}}ua{sv}', 'oa{sv}'),
    (CONNECTION_IFACE, 'GetSettings'): ('', 'a{sa{sv}}'),
    (CONNECTION_IFACE, 'Update'): ('a{sa{sv}}', ''),
    (CONNECTION_IFACE, 'Update2'): ('a{sa{sv}}ua{sv}', 'a{sv}'),
    (CONNECTION_IFACE, 'Delete'): ('', ''),
}

# The properties it adds, with their types.
PROPERTIES = {
    (DEVICE_IFACE, 'Autoconnect'): 'b',
    (DEVICE_IFACE, 'Udi'): 's',
    (WIRELESS_IFACE, 'ActiveAccessPoint'): 'o',
    (CONNECTION_IFACE, 'Unsaved'): 'b',
    (CONNECTION_IFACE, 'Flags'): 'u',
    (CONNECTION_IFACE, 'Filename'): 's',
}


def add_method(target, interface, name, code):
    """Adds one of NetworkManager's methods with its real signature."""
    in_signature, out_signature = SIGNATURES[(interface, name)]
    target.AddMethod(interface, name, in_signature, out_signature, code)


# Set by install(): the template's objects and the scenario's choices.
state = {
    'objects': None,
    'delay_ms': 20,          # from ActivateConnection to the outcome
    'fail': set(),           # ids whose activation fails after the delay
    'pending': 0,            # activations not yet decided
    'blocked': set(),        # UUIDs whose autoconnect a disconnect blocked
    'counter': 0,
    'calls': {},             # interface.member -> calls over the bus
    'permissions': {},       # GetPermissions' answers that are not "yes"
    'supplicant_wep': True,  # the supplicant was built with WEP
    'sender': None,          # the bus name of the call being answered
    'uids': {},              # bus name -> Unix user id, as the bus reports it
}


def error(name, text):
    return dbus.exceptions.DBusException(text, name=name)


def obj(path):
    return state['objects'][str(path)]


def count_call(_connection, message):
    """Counts the method calls that reach the mock over the bus (not the
    mock's own calls from inside), by interface and member."""
    import dbus.lowlevel
    if isinstance(message, dbus.lowlevel.MethodCallMessage):
        state['sender'] = message.get_sender()
    if isinstance(message, dbus.lowlevel.MethodCallMessage) and \
            message.get_interface() not in (MOCK_IFACE, 'org.freedesktop.DBus.Mock',
                                            'org.freedesktop.DBus.Introspectable'):
        key = f'{message.get_interface()}.{message.get_member()}'
        state['calls'][key] = state['calls'].get(key, 0) + 1
    return dbus.lowlevel.HANDLER_RESULT_NOT_YET_HANDLED


def calls(_manager):
    """The calls counted since the last time they were asked for."""
    counted = json.dumps(state['calls'], sort_keys=True)
    state['calls'] = {}
    return counted


def set_properties(target, interface, values):
    """dbusmock's UpdateProperties cannot wrap every type; Set can."""
    for name, value in values.items():
        target.Set(interface, name, value)


def set_device_state(dev, new, reason=0):
    old = dev.Get(DEVICE_IFACE, 'State')
    dev.Set(DEVICE_IFACE, 'State', dbus.UInt32(new))
    dev.Set(DEVICE_IFACE, 'StateReason', (dbus.UInt32(new), dbus.UInt32(reason)))
    dev.EmitSignal(DEVICE_IFACE, 'StateChanged', 'uuu',
                   [dbus.UInt32(new), dbus.UInt32(old), dbus.UInt32(reason)])


def set_active_state(active, new, reason=0):
    active.Set(ACTIVE_IFACE, 'State', dbus.UInt32(new))
    active.EmitSignal(ACTIVE_IFACE, 'StateChanged', 'uu', [dbus.UInt32(new), dbus.UInt32(reason)])


def randomize_address(dev):
    """A device without a permanent address scans with a random one."""
    if str(dev.Get(WIRELESS_IFACE, 'PermHwAddress')):
        return
    address = '02:' + ':'.join(f'{random.randrange(256):02x}' for _ in range(5))
    set_properties(dev, WIRELESS_IFACE, {'HwAddress': dbus.String(address)})


def settings_of(path):
    return getattr(obj(path), 'settings', None)


def leave(manager, dev_path):
    """Takes the device off its active connection, if it has one."""
    dev = obj(dev_path)
    old = str(dev.Get(DEVICE_IFACE, 'ActiveConnection'))
    if old == '/':
        return None
    saved = str(obj(old).Get(ACTIVE_IFACE, 'Connection'))
    set_active_state(obj(old), AC_DEACTIVATED)
    manager.RemoveActiveConnection(dev_path, old)
    set_properties(dev, WIRELESS_IFACE, {'ActiveAccessPoint': dbus.ObjectPath('/'),
                                          'Mode': dbus.UInt32(MODE_INFRA)})
    randomize_address(dev)
    return saved


def not_available(conn, dev, why):
    connection_id = str(settings_of(conn)['connection']['id'])
    interface = str(obj(dev).Get(DEVICE_IFACE, 'Interface'))
    return error(NM + '.UnknownConnection',
                 f"Connection '{connection_id}' is not available on device {interface} "
                 f"because {why}")


def check_available(manager, conn, dev):
    settings = settings_of(conn)
    device = obj(dev)
    if not manager.Get(NM, 'WirelessEnabled') or not manager.Get(NM, 'WirelessHardwareEnabled'):
        raise not_available(conn, dev, 'device is not available')
    if int(device.Get(DEVICE_IFACE, 'State')) <= UNAVAILABLE:
        raise not_available(conn, dev, 'device is not available')
    mode = str(settings.get('802-11-wireless', {}).get('mode', 'infrastructure'))
    capabilities = int(device.Get(WIRELESS_IFACE, 'WirelessCapabilities'))
    if mode == 'adhoc' and not capabilities & CAP_ADHOC:
        raise not_available(conn, dev, 'profile is not compatible with device')
    if uses_wep(settings) and not state['supplicant_wep']:
        raise not_available(conn, dev, 'profile is not compatible with device '
                            '(the supplicant does not support WEP)')


def uses_wep(settings):
    return str(settings.get('802-11-wireless-security', {}).get('key-mgmt', '')) == 'none'


def supplicant_fails(dev, settings):
    """NetworkManager hands WEP to the supplicant without reading the
    driver's cipher bits; on a driver without them the supplicant's
    configuration fails."""
    capabilities = int(obj(dev).Get(WIRELESS_IFACE, 'WirelessCapabilities'))
    return uses_wep(settings) and not capabilities & (CAP_WEP40 | CAP_WEP104)


def matching_point(dev, ssid):
    for point in obj(dev).access_points:
        if bytes(obj(point).Get(ACCESS_POINT_IFACE, 'Ssid')) == ssid:
            return point
    return '/'


def fail_activation(manager, active_path, dev_path, reason):
    dev = obj(dev_path)
    set_device_state(dev, FAILED, reason)
    set_active_state(obj(active_path), AC_DEACTIVATED)
    manager.RemoveActiveConnection(dev_path, active_path)
    randomize_address(dev)


def finish(manager, active_path, dev_path, conn):
    """The outcome of an activation, after the supplicant's delay."""
    state['pending'] -= 1
    if str(active_path) not in state['objects']:
        return False  # deactivated meanwhile
    active = obj(active_path)
    dev = obj(dev_path)
    settings = settings_of(conn)
    if supplicant_fails(dev_path, settings):
        fail_activation(manager, active_path, dev_path, 9)  # supplicant configuration failed
        return False
    if str(settings['connection']['id']) in state['fail']:
        fail_activation(manager, active_path, dev_path, 11)  # the supplicant timed out
        return False
    wireless = settings.get('802-11-wireless', {})
    adhoc = str(wireless.get('mode', '')) == 'adhoc'
    point = '/' if adhoc else matching_point(dev_path, bytes(wireless.get('ssid', b'')))
    set_properties(dev, WIRELESS_IFACE, {
        'Mode': dbus.UInt32(MODE_ADHOC if adhoc else MODE_INFRA),
        'ActiveAccessPoint': dbus.ObjectPath(point)})
    set_active_state(active, AC_ACTIVATED)
    set_device_state(dev, ACTIVATED)
    return False


def activate(manager, conn, dev, specific):
    from gi.repository import GLib
    if str(conn) not in state['objects'] or settings_of(conn) is None:
        raise error(NM + '.UnknownConnection', 'Connection not found')
    if str(dev) not in state['objects']:
        raise error(NM + '.UnknownDevice', 'Device not found')
    require_visible(settings_of(conn), NM + '.PermissionDenied')
    require(NETWORK_CONTROL)
    check_available(manager, conn, dev)
    leave(manager, dev)
    # A connection is active on one device at a time: asked for on another,
    # it leaves the first.
    for other in manager.Get(NM, 'Devices'):
        active = str(obj(other).Get(DEVICE_IFACE, 'ActiveConnection'))
        if active != '/' and str(obj(active).Get(ACTIVE_IFACE, 'Connection')) == str(conn):
            leave(manager, other)
    settings = settings_of(conn)
    settings['connection']['timestamp'] = dbus.UInt64(int(__import__('time').time()))
    state['blocked'].discard(str(settings['connection']['uuid']))
    obj(dev).Set(DEVICE_IFACE, 'Autoconnect', True)

    state['counter'] += 1
    name = str(state['counter'])
    path = manager.AddActiveConnection([dev], conn, specific, name, dbus.UInt32(ACTIVATING))
    # The template's helper calls the device activated at once; it is not.
    set_device_state(obj(dev), PREPARE)
    # A negative delay: the activation is never decided (a supplicant that
    # hangs), so that the state while activating can be looked at.
    if state['delay_ms'] >= 0:
        state['pending'] += 1
        GLib.timeout_add(state['delay_ms'], finish, manager, path, dev, conn)
    return dbus.ObjectPath(path)


def disconnect(device):
    manager = obj(MANAGER)
    require(NETWORK_CONTROL)
    if str(device.Get(DEVICE_IFACE, 'ActiveConnection')) == '/':
        raise error(NM + '.Device.NotActive', 'This device is not active')
    saved = leave(manager, device.path)
    if saved and settings_of(saved) is not None:
        state['blocked'].add(str(settings_of(saved)['connection']['uuid']))
    device.Set(DEVICE_IFACE, 'Autoconnect', False)


def variant_of(value):
    """dbus-python's value as a GLib.Variant of the same D-Bus type."""
    from gi.repository import GLib
    return GLib.Variant(signature_of(value), plain(value))


def signature_of(value):
    if isinstance(value, dbus.Boolean):
        return 'b'
    for kind, code in ((dbus.Byte, 'y'), (dbus.Int32, 'i'), (dbus.UInt32, 'u'),
                       (dbus.Int64, 'x'), (dbus.UInt64, 't'), (dbus.ObjectPath, 'o'),
                       (dbus.ByteArray, 'ay'), (bytes, 'ay'), (str, 's')):
        if isinstance(value, kind):
            return code
    if isinstance(value, dbus.Dictionary):
        return 'a{' + (value.signature or 'sv') + '}'
    if isinstance(value, dbus.Array):
        return 'a' + (value.signature or (signature_of(value[0]) if value else 's'))
    raise ValueError(f'no D-Bus type for {value!r}')


def plain(value):
    """The value as GLib.Variant's constructor takes it."""
    from gi.repository import GLib
    if isinstance(value, dbus.Dictionary):
        values = value.signature and value.signature[1:] == 'v'
        return {str(k): (variant_of(v) if values else plain(v)) for k, v in value.items()}
    if isinstance(value, (dbus.ByteArray, bytes)):
        return bytes(value)
    if isinstance(value, dbus.Array):
        if value.signature == 'y':
            return bytes(int(b) for b in value)
        return [plain(v) for v in value]
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, int):
        return int(value)
    if isinstance(value, GLib.Variant):
        return value
    return str(value)


def verify(settings):
    """NetworkManager's verification of a connection it is given, by
    libnm itself: parsed, normalized, secrets included."""
    import gi
    gi.require_version('NM', '1.0')
    from gi.repository import GLib, NM as libnm
    dictionary = GLib.Variant('a{sa{sv}}', {
        str(name): {str(key): variant_of(value) for key, value in section.items()}
        for name, section in settings.items()})
    try:
        libnm.SimpleConnection.new_from_dbus(dictionary).verify_secrets()
    except GLib.Error as failure:
        if failure.domain != GLib.quark_to_string(libnm.ConnectionError.quark()):
            raise
        nick = libnm.ConnectionError(failure.code).value_nick
        raise error(CONNECTION_IFACE + '.' + nick, failure.message) from None


def caller():
    """The Unix user id and name behind the call being answered."""
    sender = state['sender']
    if sender not in state['uids']:
        bus = obj(MANAGER).bus_name.get_bus()
        daemon = dbus.Interface(bus.get_object('org.freedesktop.DBus', '/org/freedesktop/DBus'),
                                'org.freedesktop.DBus')
        # A unique bus name is never reused while the bus lives.
        state['uids'][sender] = int(daemon.GetConnectionUnixUser(sender))
    uid = state['uids'][sender]
    try:
        return uid, pwd.getpwuid(uid).pw_name
    except KeyError:
        return uid, str(uid)


def access_list(settings):
    return [str(entry).split(':')[1] for entry in
            settings.get('connection', {}).get('permissions', [])
            if str(entry).startswith('user:')]


def visible(settings):
    """Root sees every connection; anyone else one without an access
    list or one whose list names them."""
    uid, name = caller()
    users = access_list(settings)
    return uid == 0 or not users or name in users


def require_visible(settings, name=NM + '.Settings.PermissionDenied'):
    if not visible(settings):
        raise error(name, 'Connection is not visible to this user')


def modify_permission(settings):
    return MODIFY_OWN if len(access_list(settings)) == 1 else MODIFY_SYSTEM


def answer(permission):
    return state['permissions'].get(permission, 'yes')


def require(permission, name=NM + '.PermissionDenied'):
    """Root is always authorized (polkit's rule); anyone else as the
    scenario says. "auth" is refused too: no agent answers here."""
    uid, _ = caller()
    if uid != 0 and answer(permission) != 'yes':
        raise error(name, f'Not authorized to perform this operation ({permission})')


def get_permissions(_manager):
    uid, _ = caller()
    return dbus.Dictionary({p: 'yes' if uid == 0 else answer(p) for p in PERMISSIONS},
                           signature='ss')


def check_new_connection(settings):
    verify(settings)
    require_visible(settings)
    require(modify_permission(settings), NM + '.Settings.PermissionDenied')


def mark_storage(path, in_memory):
    connection = obj(path)
    connection.in_memory = in_memory
    name = str(connection.settings['connection']['id'])
    connection.props.setdefault(CONNECTION_IFACE, {}).update({
        'Unsaved': dbus.Boolean(in_memory),
        'Flags': dbus.UInt32(1 if in_memory else 0),
        'Filename': '' if in_memory else f'/etc/NetworkManager/system-connections/{name}.nmconnection'})
    add_method(connection, CONNECTION_IFACE, 'Update2', update2)
    add_method(connection, CONNECTION_IFACE, 'Update', update_to_disk)
    if not getattr(connection, 'private', False):
        add_method(connection, CONNECTION_IFACE, 'GetSettings', get_settings)
    add_method(connection, CONNECTION_IFACE, 'Delete', delete)


def add_connection2(settings_object, settings, flags, arguments):
    storage = flags & (ADD_TO_DISK | ADD_IN_MEMORY)
    if flags & ~ADD_KNOWN or storage not in (ADD_TO_DISK, ADD_IN_MEMORY):
        raise error(NM + '.Settings.InvalidArguments', f'invalid flags 0x{flags:x}')
    if arguments:
        raise error(NM + '.Settings.InvalidArguments', 'unknown arguments')
    check_new_connection(settings)
    path = settings_object.SettingsAddConnection(settings)
    mark_storage(path, storage == ADD_IN_MEMORY)
    if flags & ADD_BLOCK_AUTOCONNECT:
        state['blocked'].add(str(settings['connection']['uuid']))
    return (dbus.ObjectPath(path), dbus.Dictionary({}, signature='sv'))


def add_connection(settings_object, settings):
    check_new_connection(settings)
    path = settings_object.SettingsAddConnection(settings)
    mark_storage(path, False)
    return dbus.ObjectPath(path)


def update2(connection, settings, flags, arguments):
    if flags & ~UPDATE_KNOWN or arguments:
        raise error(NM + '.Settings.InvalidArguments', f'invalid flags 0x{flags:x}')
    check_update(connection, settings)
    # Update replaces every setting.
    connection.settings = dbus.Dictionary(settings, signature='sa{sv}')
    if flags & UPDATE_TO_DISK:
        mark_storage(connection.path, False)
    elif flags & UPDATE_IN_MEMORY:
        mark_storage(connection.path, True)
    connection.EmitSignal(CONNECTION_IFACE, 'Updated', '', [])
    return dbus.Dictionary({}, signature='sv')


def check_update(connection, settings):
    """The old and the new settings must both be the caller's to change;
    either being for all users asks for settings.modify.system."""
    verify(settings)
    require_visible(connection.settings)
    require_visible(settings)
    wanted = {modify_permission(connection.settings), modify_permission(settings)}
    require(MODIFY_SYSTEM if MODIFY_SYSTEM in wanted else MODIFY_OWN,
            NM + '.Settings.PermissionDenied')


def get_settings(connection):
    require_visible(connection.settings)
    return connection.ConnectionGetSettings(connection)


def delete(connection):
    require_visible(connection.settings)
    require(modify_permission(connection.settings), NM + '.Settings.PermissionDenied')
    connection.ConnectionDelete(connection)


def update_to_disk(connection, settings):
    check_update(connection, settings)
    connection.settings = dbus.Dictionary(settings, signature='sa{sv}')
    mark_storage(connection.path, False)
    connection.EmitSignal(CONNECTION_IFACE, 'Updated', '', [])


def deny_settings(connection):
    raise error(NM + '.Settings.PermissionDenied',
                'No permission to read the settings of this connection')


def refusal(name):
    """A method that always fails with that error name."""
    def refuse(_object, *_args):
        raise error(name, 'Refused by the scenario')
    return refuse


def pending(_manager):
    return dbus.UInt32(state['pending'])


def dump(_manager):
    """What a user would see, read inside the mock so that nothing is
    denied to it."""
    manager = obj(MANAGER)
    result = {'devices': [], 'active': [], 'connections': []}
    names = {}

    def saved_field(path, field):
        settings = settings_of(path) if str(path) in state['objects'] else None
        return '' if settings is None else str(settings['connection'][field])

    for path in manager.Get(NM, 'Devices'):
        device = obj(path)
        names[str(path)] = str(device.Get(DEVICE_IFACE, 'Interface'))
        active = str(device.Get(DEVICE_IFACE, 'ActiveConnection'))
        saved = '/' if active == '/' else str(obj(active).Get(ACTIVE_IFACE, 'Connection'))
        entry = {'interface': names[str(path)], 'state': int(device.Get(DEVICE_IFACE, 'State')),
                 'type': 'wifi' if int(device.Get(DEVICE_IFACE, 'DeviceType')) == 2 else 'other',
                 'activeConnection': saved_field(saved, 'id') if saved != '/' else '',
                 'activeUuid': saved_field(saved, 'uuid') if saved != '/' else ''}
        if WIRELESS_IFACE in device.props:
            entry['autoconnect'] = bool(device.Get(DEVICE_IFACE, 'Autoconnect'))
            entry['hwAddress'] = str(device.Get(WIRELESS_IFACE, 'HwAddress'))
        result['devices'].append(entry)
    for path in manager.Get(NM, 'ActiveConnections'):
        active = obj(path)
        conn = str(active.Get(ACTIVE_IFACE, 'Connection'))
        result['active'].append({'id': saved_field(conn, 'id'), 'uuid': saved_field(conn, 'uuid'),
                                 'state': int(active.Get(ACTIVE_IFACE, 'State')),
                                 'devices': [names.get(str(d), str(d))
                                             for d in active.Get(ACTIVE_IFACE, 'Devices')]})
    for path in obj(SETTINGS).Get(SETTINGS_IFACE, 'Connections'):
        if str(path) not in state['objects']:
            continue  # a vanished object, still listed
        connection = obj(path)
        settings = connection.settings
        section = settings['connection']
        wireless = settings.get('802-11-wireless', {})
        security = settings.get('802-11-wireless-security', {})
        user = settings.get('user', {}).get('data', {})
        result['connections'].append({
            'id': str(section['id']),
            'uuid': str(section['uuid']),
            'type': str(section.get('type', '')),
            'interface': str(section.get('interface-name', '')),
            'autoconnect': bool(section.get('autoconnect', True)),
            'autoconnectBlocked': str(section['uuid']) in state['blocked'],
            'permissions': [str(p) for p in section.get('permissions', [])],
            'inMemory': bool(getattr(connection, 'in_memory', False)),
            'private': bool(getattr(connection, 'private', False)),
            'ssid': bytes(wireless.get('ssid', b'')).decode('UTF-8', 'replace'),
            'mode': str(wireless.get('mode', '')),
            'keyMgmt': str(security.get('key-mgmt', '')),
            'wepKey0': str(security.get('wep-key0', '')),
            'band': str(wireless.get('band', '')),
            'channel': int(wireless.get('channel', 0)),
            'ipv4Method': str(settings.get('ipv4', {}).get('method', '')),
            'createdHere': CREATED_HERE_KEY in user,
        })
    return json.dumps(result, ensure_ascii=False, sort_keys=True)


def configure(_manager, text):
    """The scenario's choices: the activation delay, the failing ids."""
    choices = json.loads(str(text))
    state['delay_ms'] = int(choices.get('activationDelayMs', state['delay_ms']))
    state['fail'] = set(choices.get('failingActivations', state['fail']))
    state['permissions'] = dict(choices.get('permissions', state['permissions']))
    state['supplicant_wep'] = bool(choices.get('supplicantWep', state['supplicant_wep']))


def make_private(_manager, path):
    connection = obj(path)
    connection.private = True
    add_method(connection, CONNECTION_IFACE, 'GetSettings', deny_settings)


def list_ghost(_manager, path):
    """A connection or access point that vanished between the listing and
    the reading: still listed, the object gone."""
    if '/AccessPoint/' in str(path):
        for device in obj(MANAGER).Get(NM, 'Devices'):
            if WIRELESS_IFACE in obj(device).props:
                listed = obj(device).Get(WIRELESS_IFACE, 'AccessPoints')
                listed.append(dbus.ObjectPath(path))
                obj(device).Set(WIRELESS_IFACE, 'AccessPoints', listed)
        return
    settings = obj(SETTINGS)
    listed = settings.Get(SETTINGS_IFACE, 'Connections')
    listed.append(dbus.ObjectPath(path))
    settings.Set(SETTINGS_IFACE, 'Connections', listed)


def add_wifi_device(_manager, path, capabilities, permanent, current, udi):
    device = obj(path)
    set_properties(device, WIRELESS_IFACE, {
        'HwAddress': dbus.String(current), 'PermHwAddress': dbus.String(permanent),
        'WirelessCapabilities': dbus.UInt32(capabilities)})
    device.AddProperties(WIRELESS_IFACE, {'ActiveAccessPoint': dbus.ObjectPath('/')})
    device.AddProperties(DEVICE_IFACE, {'Autoconnect': dbus.Boolean(True), 'Udi': udi})
    add_method(device, DEVICE_IFACE, 'Disconnect', disconnect)


def install(manager):
    state['objects'] = __import__('dbusmock').mockobject.objects
    add_method(manager, NM, 'ActivateConnection', activate)
    add_method(manager, NM, 'GetPermissions', get_permissions)
    settings = obj(SETTINGS)
    add_method(settings, SETTINGS_IFACE, 'AddConnection2', add_connection2)
    add_method(settings, SETTINGS_IFACE, 'AddConnection', add_connection)
    manager.bus_name.get_bus().add_message_filter(count_call)
    manager.AddMethod(MOCK_IFACE, 'Calls', '', 's', calls)
    manager.AddMethod(MOCK_IFACE, 'Pending', '', 'u', pending)
    manager.AddMethod(MOCK_IFACE, 'State', '', 's', dump)
    manager.AddMethod(MOCK_IFACE, 'Configure', 's', '', configure)
    manager.AddMethod(MOCK_IFACE, 'MakePrivate', 'o', '', make_private)
    manager.AddMethod(MOCK_IFACE, 'ListGhost', 'o', '', list_ghost)
    manager.AddMethod(MOCK_IFACE, 'SetUpWifiDevice', 'ousss', '', add_wifi_device)
    manager.AddMethod(MOCK_IFACE, 'Refuse', 'osss', '', refuse_method)


def refuse_method(_manager, path, interface, method, name):
    add_method(obj(path), str(interface), str(method), refusal(str(name)))
