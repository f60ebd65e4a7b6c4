// The section choosers' behaviour, shared by the three pages; the page's
// <body data-kind> says what it lists. The program's native object answers
// "LoadCompleted" by calling the global callback() with the arguments of its
// event: the service's answer text first, then the sections chosen before.
// Only the answer's own texts are shown, always as text, never as markup.
(function () {
  'use strict';

  var KINDS = {
    words: {
      unit: '个单词',
      empty: '该资源没有可选择的单词。',
      fill: function (content, item) {
        content.appendChild(span('word', item.word));
        content.appendChild(span('meaning', item.meaning));
      }
    },
    paragraphs: {
      unit: '段',
      empty: '该资源没有可选择的段落。',
      fill: function (content, item, number) {
        content.appendChild(span('title', item.title || ('第' + number + '段')));
        content.appendChild(span('text', item.text));
      }
    },
    questions: {
      unit: '道大题',
      empty: '该资源没有可选择的大题。',
      fill: function (content, item, number) {
        content.appendChild(span('title', item.title || ('第' + number + '大题')));
        if (item.content) content.appendChild(span('text', item.content));
      },
      extra: function (item) {
        var score = Number(item.score);
        return score > 0 ? span('score', score + '分') : null;
      }
    }
  };

  var kind = KINDS[document.body.getAttribute('data-kind')] || KINDS.words;
  var rows = [];  // {id, box, element}, in the answer's order
  var loaded = false;

  function $(id) { return document.getElementById(id); }

  function span(className, text) {
    var element = document.createElement('span');
    element.className = className;
    element.textContent = text === undefined || text === null ? '' : String(text);
    return element;
  }

  function invoke() {
    var external = window.external;
    if (!external || typeof external.invoke !== 'function') return false;
    external.invoke.apply(external, arguments);
    return true;
  }

  function showState(text) {
    var list = $('list');
    list.textContent = '';
    var state = document.createElement('p');
    state.className = 'state';
    state.id = 'state';
    state.textContent = text;
    list.appendChild(state);
  }

  function checkedIds() {
    var ids = [];
    for (var i = 0; i < rows.length; ++i) {
      if (rows[i].box.checked) ids.push(rows[i].id);
    }
    return ids;
  }

  function refresh() {
    var ticked = checkedIds().length;
    for (var i = 0; i < rows.length; ++i) rows[i].element.classList.toggle('checked', rows[i].box.checked);
    var all = $('selectAll');
    all.disabled = rows.length === 0;
    all.checked = rows.length > 0 && ticked === rows.length;
    all.indeterminate = ticked > 0 && ticked < rows.length;
    var count = $('count');
    count.textContent = '';
    if (loaded) {
      count.appendChild(document.createTextNode('已选 '));
      var strong = document.createElement('strong');
      strong.textContent = String(ticked);
      count.appendChild(strong);
      count.appendChild(document.createTextNode(' / ' + rows.length + ' ' + kind.unit));
    }
    $('hint').textContent = loaded && rows.length > 0 && ticked === 0 ? '不勾选时布置全部内容' : '';
    $('ok').disabled = !loaded || rows.length === 0;
  }

  // The answer's items that can be chosen: objects with an id, each id once.
  function usableItems(list) {
    var items = [];
    var seen = {};
    for (var i = 0; i < list.length; ++i) {
      var item = list[i];
      if (!item || typeof item !== 'object') continue;
      if (typeof item.id !== 'string' && typeof item.id !== 'number') continue;
      var id = String(item.id);
      if (id === '' || Object.prototype.hasOwnProperty.call(seen, id)) continue;
      seen[id] = true;
      items.push({ id: id, item: item });
    }
    return items;
  }

  function show(data, chosen) {
    var list = $('list');
    $('resourceName').textContent = typeof data.resourceName === 'string' ? data.resourceName : '';
    rows = [];
    loaded = true;
    var items = usableItems(data.list);
    if (items.length === 0) {
      showState(kind.empty);
      refresh();
      return;
    }
    list.textContent = '';
    for (var i = 0; i < items.length; ++i) {
      var element = document.createElement('label');
      element.className = 'item';
      element.setAttribute('role', 'listitem');
      element.setAttribute('data-id', items[i].id);
      var box = document.createElement('input');
      box.type = 'checkbox';
      box.checked = Object.prototype.hasOwnProperty.call(chosen, items[i].id);
      box.addEventListener('change', refresh);
      element.appendChild(box);
      element.appendChild(span('index', i + 1));
      var content = document.createElement('span');
      content.className = 'content';
      kind.fill(content, items[i].item, i + 1);
      element.appendChild(content);
      var extra = kind.extra ? kind.extra(items[i].item) : null;
      if (extra) element.appendChild(extra);
      list.appendChild(element);
      rows.push({ id: items[i].id, box: box, element: element });
    }
    list.scrollTop = 0;
    refresh();
  }

  // The arguments of "PostDataToShowContent"; anything else (the task
  // event's empty texts or a paper) is not for this page and is ignored.
  function receive(args) {
    if (!args || typeof args.length !== 'number' || args.length < 1) return;
    var text = args[0];
    if (typeof text !== 'string' || text === '') return;
    var answer;
    try {
      answer = JSON.parse(text);
    } catch (error) {
      return;
    }
    if (!answer || typeof answer !== 'object' || Number(answer.ret) !== 0) return;
    var data = answer.data;
    if (!data || typeof data !== 'object' || !Array.isArray(data.list)) return;
    var chosen = {};
    for (var i = 1; i < args.length; ++i) {
      if (typeof args[i] === 'string' && args[i] !== '') chosen[args[i]] = true;
    }
    show(data, chosen);
  }

  $('selectAll').addEventListener('change', function () {
    var all = $('selectAll').checked;
    for (var i = 0; i < rows.length; ++i) rows[i].box.checked = all;
    refresh();
  });

  $('ok').addEventListener('click', function () {
    // The program closes this window once it has the answer.
    if (loaded) invoke('SelectContentOK', checkedIds());
  });

  $('cancel').addEventListener('click', function () {
    invoke('SelectContentCancle');
  });

  window.addEventListener('load', function () {
    if (!invoke('LoadCompleted')) {
      showState('无法连接到程序，请关闭本窗口后重新打开。');
      return;
    }
    // The program fetches the items itself and may take long on a slow
    // network; say so rather than leave the teacher guessing.
    window.setTimeout(function () {
      if (!loaded) showState('内容加载较慢，请稍候……如长时间没有显示，请点击“取消”后重新打开。');
    }, 15000);
  });

  refresh();
  window.TaskPageReceive = receive;
})();

// The native object's events arrive here, with their arguments object.
function callback(args) {
  window.TaskPageReceive(args);
}
