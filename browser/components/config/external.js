// 页面通过 window.external.invoke(函数名, 参数...) 调用旧版服务对象 Pelio.OldJSService 的同名函数
// 第一次调用时建立函数表，并把服务对象的事件转交给页面的全局函数 callback
if (!window.external) {
  window.external = {};
}
if (!window.external.funcs) {
  window.external.funcs = {};
}

window.external.invoke = function (name) {
  if (!window.external.inited) {
    window.external.init();
    window.external.inited = true;
  }
  var funcs = window.external.funcs;
  var func = Object.prototype.hasOwnProperty.call(funcs, name) ? funcs[name] : undefined;
  if (typeof func === "function") {
    return func.apply(null, Array.prototype.slice.call(arguments, 1));
  }
  return undefined;
};

window.external.init = function () {
  var names = ["CorrectOnlineTask", "VestraSubmitScore", "InitFinsh", "LoadCompleted", "SelectContentOK",
               "SelectContentCancle"];
  names.forEach(function (name) {
    window.external.funcs[name] = function () {
      var service = Pelio.OldJSService;
      return service[name].apply(service, arguments);
    };
  });
  if (window.Pelio && window.Pelio.OldJSService) {
    window.Pelio.OldJSService._correctTask = function () {
      return callback(arguments);
    };
    window.Pelio.OldJSService.PostDataToShowContent = function () {
      return callback(arguments);
    };
  }
};
